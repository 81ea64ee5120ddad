#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory/SamplerMemoryResult.h"

class CancelToken;
class CSamplerSearch;
class CScsiPort;

struct DeleteResult {
    SamplerResult result;
    std::vector<uint32_t> deleted;
    std::vector<std::string>
        skipped; // a number the sampler rejected (empty, out of range), one sentence each
    std::vector<MemorySkip> skippedNumbers; // the same, for code
};

// Delete Sample for each number, each answered by End of Procedure; a rejected number is reported and
// the others go on, a failure of the sampler or the bus ends the call.
DeleteResult DeleteSamples(CScsiPort& port, CSamplerSearch& search, const std::vector<uint32_t>& numbers,
                           const MemoryProgress& progress, const CancelToken& cancel);

// Sample Name: the sample's new name, 1 to 16 printable ASCII characters (others are refused, not cut).
SamplerResult RenameSample(CScsiPort& port, CSamplerSearch& search, uint32_t number, const std::string& name,
                           const CancelToken& cancel);

// Empty when the name can be sent, else why not.
std::string SampleNameProblem(const std::string& name);
