/*
 * Looks up sampler names by model number, where the number is the row's index and row 0 answers
 * for unsupported numbers.
 */
#include "detect/SamplerModels.h"

namespace {
constexpr SamplerModel kModels[] = {
    {"No Sampler", "No Sampler", "Ax000"},
    {"Sampler A3000", "Yamaha A3000", "A3000"},
    {"Sampler A4000", "Yamaha A4000", "A4000"},
    {"Sampler A5000", "Yamaha A5000", "A5000"},
};
// Has no "No Sampler" entry, so index 0 is model 1, one lower than in kModels.
constexpr const char* kProducts[] = {"Sampler A3000", "Sampler A4000", "Sampler A5000"};
constexpr const char* kVendors[] = {kSamplerVendor, kSamplerVendor, kSamplerVendor};
} // namespace

const SamplerModel& SamplerModelFor(int model) {
    if (model >= 1 && model <= kSamplerModelCount) return kModels[model];
    return kModels[0];
}

const char* const* SamplerProducts() {
    return kProducts;
}
const char* const* SamplerVendors() {
    return kVendors;
}
