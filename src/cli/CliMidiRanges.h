#pragma once

#include <list>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliMidi.h"
#include "samples/SampleEntry.h"
#include "transfer/ITransferObserver.h"

class CliSession;
struct SearchOutcome;

// nlohmann::json may throw where the implicit moves are expected not to; nothing here relies on them.
struct MidiRangeStep {           // NOLINT(bugprone-exception-escape)
    nlohmann::ordered_json json; // "ranges" of send's document: outcome, transport, samples ...
    bool allReadBack = false;
};

// After the batch, for each sample sent: key range, root key and fine tune by object edit, read back.
// SMDI's Transmit MIDI Message is tried once on the SCSI sampler; refused as not supported, the MIDI
// port (midi.port) carries them, after the sampler there identified itself as the same model.
MidiRangeStep SetRangesAfterBatch(CliSession& session, const SearchOutcome& found, const CliMidiOptions& midi,
                                  const std::list<SampleEntry>& listed, const std::vector<SentSample>& sent,
                                  std::ostream& out);
