#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/CancelToken.h"
#include "base/OperationProgress.h"
#include "memory/CReceivedWaveFile.h"
#include "midilink/MidiSampler.h"
#include "midilink/SdsTransfer.h"

// A received dump as the sampler's memory entry of a sample received over SCSI would describe it: SDS
// carries no name, root key or fine tune (root 60).
SmdiSampleHeader SdsSampleHeader(uint32_t panelNumber, const SdsSample& sample);
// The WAV file of a received dump, through the one received-file writer: the file is there under path
// only when None comes back.
WaveFileError WriteSdsWave(const std::string& path, uint32_t panelNumber, const SdsSample& sample,
                           bool overwrite, std::string& error);

struct SdsReceived {
    uint32_t number = 0; // the panel number (SDS number + 1)
    std::string path;
    SdsSample sample;
};
struct SdsNotReceived {
    uint32_t number = 0;
    std::string why;
    WaveFileError file = WaveFileError::None; // None: the dump did not come
};
enum class SdsReceiveEnd {
    Completed,
    NotAll,    // see notReceived
    Cancelled, // the sampler was sent SDS Cancel; the sample under way is not written
    NoSampler, // the sampler did not identify itself as the one chosen: nothing was asked (error)
};
struct SdsReceiveResult {
    SdsReceiveEnd end = SdsReceiveEnd::Completed;
    std::string error;
    std::vector<SdsReceived> received;
    std::vector<SdsNotReceived> notReceived;
};

// Each panel number asked for by dump request, written into folder as ReceivedFileName(number, "") is
// named. The sampler is asked who it is first. Progress per packet; Cancel sends SDS Cancel. Runs on the
// caller's thread.
SdsReceiveResult ReceiveSdsIntoFolder(IMidiPorts& ports, const MidiSamplerChoice& sampler,
                                      const std::vector<uint32_t>& numbers, const std::string& folder,
                                      bool overwrite, const CancelToken& cancel,
                                      const std::function<void(const OperationProgress&)>& progress,
                                      const SdsTiming& timing = {});
