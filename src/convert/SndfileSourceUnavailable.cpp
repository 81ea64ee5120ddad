#include "convert/SndfileSource.h"

// The build without libsndfile (Windows): only the WAV files the sampler takes are read, by the core's
// own reader; every other file is refused with what to do instead.
CSndfileSource::~CSndfileSource() = default;
CMp3Decoder::~CMp3Decoder() = default; // never opened here

bool CSndfileSource::Open(const std::string& path) {
    m_strError = "this build of Kestrova cannot convert " + path +
                 " (it has no libsndfile): convert it to a 16-bit WAV file first";
    return false;
}

WaveFacts CSndfileSource::Metadata(const std::string&) {
    WaveFacts none;
    none.m_bSmpl = false;
    return none;
}

int64_t CSndfileSource::ReadFloat(float*, int64_t) {
    return -1;
}

int64_t CSndfileSource::ReadShort(int16_t*, int64_t) {
    return -1;
}
