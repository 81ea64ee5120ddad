#pragma once

#include <cstddef>

// The most characters a sample name can have in the sampler (the Sample Header and Sample Name carry
// no more).
inline constexpr size_t kSamplerNameLength = 16;
