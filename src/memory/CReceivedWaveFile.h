#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "smdi/SmdiReplies.h"

// "007 Piano C3.wav": the number keeps samples of the same name apart; '/', '\', ':' and other
// characters that a file system or a shell treats specially, control characters and trailing dots or
// blanks become '_' or go. The sample's own name is not changed.
std::string ReceivedFileName(uint32_t number, const std::string& sampleName);

// Root key and cents as a smpl chunk's MIDI unity note and pitch fraction; the fraction is rounded up,
// so that reading it back as cents and truncating gives the cents again.
void SmplPitch(uint8_t rootKey, int16_t cents, uint32_t& unityNote, uint32_t& pitchFraction);

// A 16-bit PCM WAV file with a smpl chunk, written while a sample arrives. It is written under a
// temporary name in the same folder and takes its real name only in Commit, so a failed or cancelled
// receive leaves no half file; the destructor removes an uncommitted temporary file.
class CReceivedWaveFile {
  public:
    CReceivedWaveFile() = default;
    ~CReceivedWaveFile();
    CReceivedWaveFile(const CReceivedWaveFile&) = delete;
    CReceivedWaveFile& operator=(const CReceivedWaveFile&) = delete;

    // false with a sentence when the file exists (and overwrite is off), the folder cannot be written,
    // or the sample is too long for a WAV file.
    bool Create(const std::string& path, const SmdiSampleHeader& header, bool overwrite, std::string& error);
    // Data bytes as they come off the wire (words high byte first; a word may be split across calls).
    bool Append(const uint8_t* bytes, uint32_t count, std::string& error);
    // The smpl chunk, then the rename; false (and no file) when the data is incomplete or a write fails.
    bool Commit(std::string& error);

    uint64_t DataBytes() const { return m_dataBytes; }

  private:
    bool Write(const void* data, size_t size, std::string& error);
    void Discard();

    std::FILE* m_file = nullptr;
    std::string m_path, m_tempPath;
    bool m_overwrite = false;
    SmdiSampleHeader m_header;
    uint64_t m_dataBytes = 0;    // announced
    uint64_t m_writtenBytes = 0; // of the data so far
    bool m_haveHigh = false;
    uint8_t m_high = 0;
    std::vector<uint8_t> m_buffer;
};
