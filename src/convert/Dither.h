#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Float samples (full scale 1.0) to 16 bits with triangular (TPDF) dither of one step peak, which keeps the
// error independent of the signal. A value that is a 16-bit value already passes without dither, so that
// silence stays silent and 16-bit content in a wider file arrives bit for bit.
class CTpdfQuantizer {
  public:
    explicit CTpdfQuantizer(uint64_t seed = 0x9E3779B97F4A7C15ull) : m_nState(seed ? seed : 1) {}
    // Every sample is multiplied by `gain` first (normalising down).
    void SetGain(float gain) { m_fGain = gain; }
    void Quantize(const float* in, int16_t* out, size_t count);
    // Samples that lay above full scale and were clipped to it.
    uint64_t Clipped() const { return m_nClipped; }

  private:
    uint64_t m_nState;
    float m_fGain = 1.0f;
    uint64_t m_nClipped = 0;
};

// The seed of a file's dither, from what the file holds (its size and its first and last 64 KiB): two
// files get noise of their own, and the same file converts to the same bytes every time.
uint64_t DitherSeed(const std::string& sourcePath);
