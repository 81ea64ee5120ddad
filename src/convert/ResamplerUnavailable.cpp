#include "convert/Resampler.h"

// The build without libsoxr (Windows): no rate is changed; the caller says so.
CResampler::~CResampler() = default;

bool CResampler::Open(uint32_t, uint32_t, int) {
    m_strError = "this build of Kestrova cannot change sample rates (it has no libsoxr): convert the file to "
                 "a rate from 2000 to 48001 Hz first";
    return false;
}

bool CResampler::Process(const float*, size_t, std::vector<float>&) {
    return false;
}
