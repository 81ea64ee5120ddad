#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/CancelToken.h"
#include "midi/SamplerIdentity.h"
#include "midilink/CMidiLink.h"

// Key range, original key and fine tune of samples already in the sampler, set by object select (by
// name) and object edit, then read back with parameter requests. Nothing is claimed that was not read
// back.
struct RangeWanted {
    std::string name; // as the sampler holds it (the name the transfer gave)
    int number = 0;   // the sample's number, for the report
    int low = 0;
    int high = 127;
    int root = 60;
    int fine = 0; // the sampler's fine tune steps (150/128 cent), as the list's Fine
};

enum class RangeOutcome { ReadBack, NoAnswer, Refused, NotDocumented };

// "read-back", "no-answer", "refused", "not-documented": for scripts
const char* RangeOutcomeKey(RangeOutcome outcome);

struct RangeReport {
    RangeWanted wanted;
    RangeOutcome outcome = RangeOutcome::Refused;
    std::string reason; // why, for every outcome but ReadBack
    // What the sampler answered after the writes: low, high, root, fine (valid where got).
    bool got[4] = {};
    int value[4] = {};
};

struct RangeEditResult {
    std::vector<RangeReport> samples;
    bool cancelled = false;
    std::string portError; // the port failed: the samples not reported were not touched
    std::vector<std::string> notes;
};

// samples: each is checked first (a name that is not unique among them, that the sampler cannot hold, or
// values out of range are refused and nothing goes out for it). A model whose table is not documented
// gets NotDocumented for every sample, and nothing is sent.
// refusedNames: names (as RangeNameKey gives them) that must not be used, with the reason, e.g. names
// that several samples in the sampler carry.
RangeEditResult SetSampleRanges(CMidiLink& link, MidiSamplerModel model,
                                const std::vector<RangeWanted>& samples, const CancelToken& cancel,
                                int replyTimeoutMs = 500,
                                const std::map<std::string, std::string>& refusedNames = {});

// The name as the sampler compares it, as far as is known: its first 16 characters, case folded (whether
// the sampler tells case apart is not documented, so names that differ only in case count as one).
std::string RangeNameKey(const std::string& name);
