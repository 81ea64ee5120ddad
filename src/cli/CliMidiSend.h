#pragma once

#include <list>

#include <nlohmann/json.hpp>

#include "cli/CliMidi.h"
#include "samples/SampleEntry.h"

class CliSession;

// send --midi without SCSI: each entry by the Sample Dump Standard to the sampler on the port, from
// panel number startAt (line number startAt - 1) on. Mono 16-bit only (SDS carries one channel).
// Fills result (sent, remaining, outcome ...); returns the exit status.
int SendOverSds(CliSession& session, const CliMidiOptions& midi, std::list<SampleEntry>& list, int startAt,
                bool json, nlohmann::ordered_json& result);
