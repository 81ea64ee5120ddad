#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/SampleMetadata.h"

// Writes a 16-bit PCM WAV file front to back: the header, the frames, then the smpl chunk; the sizes are
// filled in when it is finished.
class CWavWriter16 {
  public:
    CWavWriter16() = default;
    ~CWavWriter16();
    CWavWriter16(const CWavWriter16&) = delete;
    CWavWriter16& operator=(const CWavWriter16&) = delete;

    // false with Error() set when the file cannot be created.
    bool Open(const std::string& path, uint32_t rate, int channels);
    bool Write(const int16_t* samples, size_t frames);
    // Writes the smpl chunk, fixes the sizes and flushes the file to the disk.
    bool Finish(const SampleMetadata& meta);
    uint64_t FramesWritten() const { return m_nFrames; }
    // The system's text for the last failure ("No space left on device").
    const std::string& Error() const { return m_strError; }

  private:
    bool Fail();

    std::FILE* m_pFile = nullptr;
    uint32_t m_nRate = 0;
    int m_nChannels = 0;
    uint64_t m_nFrames = 0;
    std::string m_strError;
};
