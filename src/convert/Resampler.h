#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Interleaved float frames from one rate to another with libsoxr at its very high quality.
class CResampler {
  public:
    CResampler() = default;
    ~CResampler();
    CResampler(const CResampler&) = delete;
    CResampler& operator=(const CResampler&) = delete;

    // false with Error() set when libsoxr refuses the rates.
    bool Open(uint32_t inRate, uint32_t outRate, int channels);
    // Appends the frames made from `frames` input frames to `out`; nullptr/0 flushes the tail at the end.
    bool Process(const float* in, size_t frames, std::vector<float>& out);
    const std::string& Error() const { return m_strError; }

  private:
    void* m_pSoxr = nullptr;
    int m_nChannels = 0;
    double m_dRatio = 1.0;
    std::string m_strError;
};
