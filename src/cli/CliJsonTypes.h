#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "smdi/SmdiReplies.h"

struct CliProblem;
struct SampleEntry;

// The objects of the JSON documents, one builder each, as share/kestrova-cli.schema.json defines them
// (its $defs of the same names). Every command builds its document from these.
using CliJson = nlohmann::ordered_json;

// "loop": {"mode": "forward" | "control N", "start", "end"}, or null for no loop.
CliJson LoopJson(int control, uint32_t start, uint32_t end);
// "sample_row": an entry of the transfer list (info's samples[], send's remaining[], save's list[]).
// `converted` is the conversion's {"from", "to", "file"} or null (CliConversion::FileJson).
CliJson SampleRowJson(const SampleEntry& entry, const CliJson& converted);
// "memory_entry": a sample the sampler holds (list's samples[], receive's received[]).
CliJson MemoryEntryJson(const SmdiSampleHeader& header);
// "problem": {"path", "code", "message"} (path null where no file is concerned, number where a sample
// number is).
CliJson ProblemJson(const CliProblem& problem);
