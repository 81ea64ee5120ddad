#pragma once

#include <list>
#include <string>
#include <vector>

#include "base/CancelToken.h"
#include "midi/IMidiPorts.h"
#include "midilink/MidiIdentify.h"
#include "midilink/SampleRangeEdit.h"
#include "samples/SampleEntry.h"
#include "transfer/ITransferObserver.h"

class CSamplerConversation;

// Whether the sampler on SCSI takes SMDI's Transmit MIDI Message, as far as it was tried.
enum class SmdiMidiTaken { Untried, Taken, Refused };

// Where the key ranges of a batch could go now, before anything is tried.
enum class RangeAvailability {
    Available,     // over SCSI (not known to be refused there) or over the chosen MIDI port
    NoSampler,     // no sampler identified on SCSI
    NotDocumented, // the model's object-edit numbers are not documented (A3000): nothing can be sent
    NeedsPort,     // the sampler refused Transmit MIDI Message and no MIDI port is chosen
};
RangeAvailability RangesAvailable(const std::string& scsiModel, bool portChosen, SmdiMidiTaken smdi);

// The model the SCSI search found ("A4000"), as the MIDI side names it; Unknown for anything else.
MidiSamplerModel MidiModelFromName(const std::string& shortName);

struct RangeStepRequest {
    std::string scsiModel;       // short name of the identified SCSI sampler ("A4000")
    IMidiPorts* ports = nullptr; // null, or where port is looked up
    std::string port;            // the MIDI port for when SCSI does not carry MIDI; empty: none
    uint8_t device = 0;          // the sampler's MIDI device number as its SysEx carries it
    SmdiMidiTaken smdi = SmdiMidiTaken::Untried; // Refused: not tried again on this sampler
    std::list<SampleEntry> listed;               // the list as the batch took it
    std::vector<SentSample> sent;                // what the batch sent
    int replyTimeoutMs = 500;
};

enum class RangeStepEnd {
    Completed,      // every sample sent was set and read back (or none was sent)
    NotAllReadBack, // see the samples' outcomes
    NotDocumented,  // nothing sent: the model's layout is not documented
    MemoryUnread,   // what the sampler holds could not be read, so no name was used (error)
    NoPort,         // the sampler does not take MIDI over SCSI and no port is chosen
    PortUnusable,   // the port is not there, cannot be opened, or no supported sampler answered (error)
    OtherModel,     // the sampler on the port is another model than the one on SCSI
    PortFailed,     // the port failed on the way; the samples not reported were not touched (error)
    Cancelled,
};

enum class RangeTransport { None, Smdi, Midi };

struct RangeStepResult {
    RangeStepEnd end = RangeStepEnd::Completed;
    RangeTransport transport = RangeTransport::None;
    SmdiMidiTaken smdi = SmdiMidiTaken::Untried; // what is known now
    std::string smdiNote;        // why Transmit MIDI Message carried nothing (empty when it did)
    std::string error;           // the sentence of MemoryUnread, PortUnusable and PortFailed
    MidiPortInfo port;           // the port used or asked, for Midi and OtherModel
    size_t portsListed = 0;      // how many ports there were when the port was looked up
    MidiIdentifyResult identity; // what answered on the port
    RangeEditResult edits;       // per sample, in the batch's order
    size_t wanted = 0;           // samples the step was for
};

// After a batch over SCSI: each sample sent gets key range, root key and fine tune by object edit, read
// back. SMDI's Transmit MIDI Message is tried first (once per sampler: request.smdi); refused, the MIDI
// port carries them after the sampler there identified itself as the same model. Names that several
// entries of the list or several samples in the sampler carry are refused, with the reason. Runs on the
// caller's thread; the conversation is the one with the identified SCSI sampler.
RangeStepResult SetRangesAfterTransfer(CSamplerConversation& conversation, const RangeStepRequest& request,
                                       const CancelToken& cancel);
