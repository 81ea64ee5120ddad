#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "midi/IMidiPorts.h"
#include "midilink/MidiIdentify.h"
#include "midilink/SampleRangeEdit.h"
#include "midilink/SdsTransfer.h"

// The JSON of the MIDI side, kept together: every document has "schema" and "outcome".
nlohmann::ordered_json MidiPortJson(const MidiPortInfo& port);
nlohmann::ordered_json MidiPortsJson(const std::vector<MidiPortInfo>& ports);
nlohmann::ordered_json MidiIdentityJson(const MidiIdentifyResult& identity);
// A sampler identified on a MIDI port: {"model", "identity"} (a document's "sampler" with --midi).
nlohmann::ordered_json MidiSamplerJson(const MidiIdentifyResult& identity);
// One object per sample: number, name, outcome (read-back, no-answer, refused, not-documented), text,
// reason, read_back {low, high, root, fine} (null where no answer came).
nlohmann::ordered_json MidiRangesJson(const RangeEditResult& result);
// The CLI's words for a sample's outcome: "ranges set and read back", "set, not confirmed (no answer)",
// "refused", "not documented".
const char* RangeOutcomeText(RangeOutcome outcome);
// Bytes as "F0 7E 00 06 02 ..." for people and scripts.
std::string MidiHex(const std::vector<uint8_t>& bytes);
