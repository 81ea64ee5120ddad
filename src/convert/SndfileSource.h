#pragma once

#include <cstdint>
#include <string>

#include "convert/Mp3Decoder.h"
#include "convert/SourceFormat.h"
#include "samples/WaveWriter.h"

// One sound file opened for reading with libsndfile. Only this file and its .cpp know the library.
class CSndfileSource {
  public:
    CSndfileSource() = default;
    ~CSndfileSource();
    CSndfileSource(const CSndfileSource&) = delete;
    CSndfileSource& operator=(const CSndfileSource&) = delete;

    // false with Error() holding libsndfile's own text when the file cannot be read.
    bool Open(const std::string& path);
    const SourceFormat& Format() const { return m_format; }
    // Root key, fine tune and first loop: the WAV smpl chunk as Kestrova's reader sees it, else the
    // instrument data libsndfile reports (AIFF INST and MARK).
    WaveFacts Metadata(const std::string& path);

    // Interleaved frames; full scale is 1.0 for floats. Returns the frames read (0 at the end, < 0 on error).
    int64_t ReadFloat(float* out, int64_t frames);
    int64_t ReadShort(int16_t* out, int64_t frames);
    const std::string& Error() const { return m_strError; }

  private:
    void* m_pFile = nullptr;
    CMp3Decoder m_mp3; // MP3 files: decoded by libmpg123 instead
    bool m_bMp3 = false;
    SourceFormat m_format;
    std::string m_strError;
    bool m_bMarkerLoops = false; // AIFF: loops are given by markers between frames
};
