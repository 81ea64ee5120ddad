#pragma once

#include <cstdint>

// One row of the models table; numbers 1 to 3 are the supported samplers.
struct SamplerModel {
    const char* product; // product identification looked for
    const char* longName;
    const char* shortName;
};

inline constexpr const char* kSamplerVendor = "YAMAHA";
inline constexpr int kSamplerModelCount = 3;

// Models 1 to 3; any other number gives the "No Sampler" row.
const SamplerModel& SamplerModelFor(int model);
// The three product identifications in model order, for FindSampler.
const char* const* SamplerProducts();
const char* const* SamplerVendors();
