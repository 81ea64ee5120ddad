#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "samples/SampleLoop.h"

// What a WAV file of ours carries besides the audio. Root key and fine tune have the sampler's meaning
// (SamplePitch.h); the smpl chunk is derived from them where the file is written.
struct WaveFacts {
    bool m_bSmpl = true; // false: no smpl chunk (a converted source that had none)
    uint16_t m_nRootKey = 60;
    double m_dFineCents = 0.0;
    bool m_bLoop = false;
    uint32_t m_nLoopType = 0; // smpl loop type: 0 forward, 1 alternating, 2 backward
    LoopPoints m_loop;
    uint32_t m_nSamplePeriod = 0; // ns; 0: from the rate
    std::string m_strName;        // the sample's name; empty: none is written
};

// The software tag in the INFO list that marks a file as written by Kestrova.
extern const char kWaveSoftware[];

// The 44 bytes before the audio: RIFF header, a 16-bit PCM fmt chunk and the data chunk header. The
// RIFF size counts `trailerBytes` after the audio (and its pad byte).
std::vector<uint8_t> WaveHead(uint32_t rate, uint16_t channels, uint32_t dataBytes, uint32_t trailerBytes);
// The chunks after `dataBytes` bytes of audio: the pad byte of an odd data chunk, smpl with the root
// key chunk of ours after it ("kroo": the root key, three zero bytes), and the LIST/INFO chunk with the
// name (INAM) and our software tag (ISFT).
std::vector<uint8_t> WaveTrailer(const WaveFacts& facts, uint32_t rate, uint32_t dataBytes);
// The largest file a RIFF size can count, less head and trailer: the most audio bytes that fit.
uint64_t WaveMaxDataBytes(const WaveFacts& facts);
// A whole file: interleaved samples, little-endian in the file.
std::vector<uint8_t> BuildWave(uint32_t rate, uint16_t channels, const int16_t* samples, size_t count,
                               const WaveFacts& facts);

// Writes a 16-bit PCM WAV file front to back: the head, the audio, then the trailer; the sizes are
// filled in by Finish, which also puts the file on the disk.
class CWaveWriter {
  public:
    CWaveWriter() = default;
    ~CWaveWriter();
    CWaveWriter(const CWaveWriter&) = delete;
    CWaveWriter& operator=(const CWaveWriter&) = delete;

    // exclusive: fails when the path exists (never writes through a file or link someone left there).
    // false with Error() and ErrorNumber() set when the file cannot be created.
    bool Open(const std::string& path, uint32_t rate, uint16_t channels, bool exclusive = false);
    bool Write(const int16_t* samples, size_t frames);
    // Audio bytes already in the file's order (little-endian words).
    bool WriteBytes(const uint8_t* bytes, size_t count);
    // Writes the trailer, fixes the sizes, flushes to the disk and closes the file.
    bool Finish(const WaveFacts& facts);
    // Closes without finishing (the caller removes the file).
    void Close();

    uint64_t FramesWritten() const { return m_nChannels ? m_nBytes / (uint64_t(2) * m_nChannels) : 0; }
    // The system's text for the last failure ("No space left on device") and its errno.
    const std::string& Error() const { return m_strError; }
    int ErrorNumber() const { return m_nErrno; }

  private:
    bool Fail();

    std::FILE* m_pFile = nullptr;
    std::vector<char> m_buffer; // the stream's buffer (given, since the C library may ignore a size alone)
    uint32_t m_nRate = 0;
    uint16_t m_nChannels = 0;
    uint64_t m_nBytes = 0;
    std::string m_strError;
    int m_nErrno = 0;
};
