#pragma once

#include <list>

#include <nlohmann/json.hpp>

#include "cli/CliDocument.h"
#include "cli/CliMidi.h"
#include "cli/CliResult.h"
#include "samples/SampleEntry.h"

class CliSession;

// send --midi without SCSI: each entry by the Sample Dump Standard to the sampler on the port, from
// panel number startAt (line number startAt - 1) on. Mono 16-bit only (SDS carries one channel).
// Fills result (transport, port, sampler, sent, continue_at); returns how it ended.
CliResult SendOverSds(CliSession& session, const CliMidiOptions& midi, std::list<SampleEntry>& list,
                      int startAt, bool json, CliDocument& result);
