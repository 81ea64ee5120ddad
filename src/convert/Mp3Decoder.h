#pragma once

#include <cstdint>
#include <string>

// An MP3 file decoded with libmpg123 to its last frame. libsndfile stops an MP3 without a Xing or LAME
// header at its estimate of the length, and reading one from a stream overruns a buffer in libsndfile
// 1.2.0; so MP3 files are decoded here.
class CMp3Decoder {
  public:
    CMp3Decoder() = default;
    ~CMp3Decoder();
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;

    // false with Error() set when the file cannot be opened or holds no MPEG audio.
    bool Open(const std::string& path);
    uint32_t Rate() const { return m_nRate; }
    int Channels() const { return m_nChannels; }
    // Interleaved float frames; 0 at the end, < 0 on an error.
    int64_t ReadFloat(float* out, int64_t frames);
    const std::string& Error() const { return m_strError; }

  private:
    void* m_pHandle = nullptr;
    uint32_t m_nRate = 0;
    int m_nChannels = 0;
    std::string m_strError;
};
