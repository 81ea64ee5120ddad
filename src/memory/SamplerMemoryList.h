#pragma once

#include <cstdint>
#include <vector>

#include "memory/SamplerMemoryResult.h"
#include "smdi/SmdiReplies.h"

class CancelToken;
class CSamplerConversation;
class CSamplerSearch;
class CScsiPort;

struct MemoryListResult {
    SamplerResult result;
    std::vector<SmdiSampleHeader> samples; // in number order; what was read before a stop too
    uint32_t requests = 0;                 // Sample Header Requests sent
};

// A sampler that never says "out of range" cannot keep the list going for ever: numbers 0 to 65535 are
// asked for, and 65536 to find where they end.
inline constexpr uint32_t kMemoryListLastNumber = 65535;
inline constexpr uint32_t kMemoryListMaxRequests = kMemoryListLastNumber + 2;

// What the sampler holds: a Sample Header Request for one number after another, from the lowest number
// it answers (0, or 1 when 0 is out of range) until it answers "sample number out of range". "No sample
// at that number" is a gap. Only to the sampler the search identified.
// found: each sample as its header arrives (the window fills its table as they come).
MemoryListResult ListSamplerMemory(CScsiPort& port, CSamplerSearch& search, const MemoryProgress& progress,
                                   const CancelToken& cancel,
                                   const std::function<void(const SmdiSampleHeader&)>& found = {});
// The same within a conversation that goes on after it (receive what was found).
MemoryListResult ListSamplerMemory(CSamplerConversation& exchange, const MemoryProgress& progress,
                                   const std::function<void(const SmdiSampleHeader&)>& found = {});
