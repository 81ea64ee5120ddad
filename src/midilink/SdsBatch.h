#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "base/CancelToken.h"
#include "midilink/MidiSampler.h"
#include "midilink/SdsTransfer.h"
#include "samples/SampleEntry.h"
#include "transfer/ITransferObserver.h"

// Whether an entry of the list can go by SDS, and its words when it can.
enum class SdsEntryRead { Read, NotMono, CannotOpen, Changed, TooLong };
SdsEntryRead SdsSampleFromEntry(const SampleEntry& entry, SdsSample& out);
// One sentence for a problem of SdsSampleFromEntry.
std::string SdsEntryProblem(SdsEntryRead read, const SampleEntry& entry);

// Seconds at MIDI speed (31250 baud) for the audio of the entries: pauseMs 0 for a sampler that answers
// every packet, the open loop's pause per packet otherwise. About 45 s per second of 44.1 kHz mono.
double SdsSeconds(const std::list<SampleEntry>& entries, int pauseMs);

// What one sample that went by SDS had: every packet acknowledged, or open loop (nothing confirms it).
struct SdsSampleSent {
    SentSample sample;
    bool handshake = false;
    uint32_t packets = 0;
    uint32_t resent = 0;
};

struct SdsBatchRequest {
    IMidiPorts* ports = nullptr;
    MidiSamplerChoice sampler; // the sampler the last look on MIDI identified
    int firstNumber = 1;       // the panel number of the first entry (SDS number firstNumber - 1)
    SdsTiming timing;
};

// The batch of the Sample Transfer page by the Sample Dump Standard, reported to the observer as a
// batch over SCSI is (states, progress per packet, each sample sent, the end). The sampler is asked who it
// is first: another model, or none, refuses the batch with nothing sent. Entries that SDS cannot carry
// (more than one channel) refuse it too, before anything is sent. onSent hears each sample just before
// the observer does; atEnd may add to the result (where the next batch continues) before the end is
// reported. Runs on the caller's thread.
BatchResult RunSdsBatch(const SdsBatchRequest& request, const std::vector<SampleEntry>& entries,
                        ITransferObserver& observer, const CancelToken& cancel,
                        const std::function<void(const SdsSampleSent&)>& onSent,
                        const std::function<void(BatchResult&)>& atEnd);
