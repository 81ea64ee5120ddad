#include "memory/ReplacedSamples.h"

std::vector<SmdiSampleHeader> SamplesReplaced(const std::vector<SmdiSampleHeader>& held, int64_t first,
                                              int64_t count) {
    std::vector<SmdiSampleHeader> replaced;
    if (count <= 0) return replaced;
    for (const SmdiSampleHeader& sample : held)
        if (int64_t(sample.number) >= first && int64_t(sample.number) < first + count)
            replaced.push_back(sample);
    return replaced;
}
