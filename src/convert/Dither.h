#pragma once

#include <cstddef>
#include <cstdint>

// Float samples (full scale 1.0) to 16 bits with triangular (TPDF) dither of one step peak,
// which keeps the error independent of the signal.
class CTpdfQuantizer {
  public:
    explicit CTpdfQuantizer(uint64_t seed = 0x9E3779B97F4A7C15ull) : m_nState(seed ? seed : 1) {}
    void Quantize(const float* in, int16_t* out, size_t count);

  private:
    uint64_t m_nState;
};
