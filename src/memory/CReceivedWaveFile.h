#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "samples/WaveWriter.h"
#include "smdi/SmdiReplies.h"

// "007 Piano C3.wav": the number keeps samples of the same name apart; '/', '\', ':' and other
// characters that a file system or a shell treats specially, control characters and trailing dots or
// blanks become '_' or go. The sample's own name is not changed.
std::string ReceivedFileName(uint32_t number, const std::string& sampleName);

// A 16-bit PCM WAV file with root key, fine tune, loop and the sampler's name for the sample, written
// while the sample arrives (by the one WAV writer). A zero tail that a send appended is left out. It is
// written under a temporary name in the same folder and takes its real name only in Commit, so a failed or
// cancelled receive leaves no half file; the destructor removes an uncommitted temporary file.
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
    bool Write(const uint8_t* data, size_t size, std::string& error);
    void Discard();

    CWaveWriter m_writer;
    bool m_open = false;
    std::string m_path, m_tempPath;
    bool m_overwrite = false;
    SmdiSampleHeader m_header;
    uint64_t m_dataBytes = 0;    // announced
    uint64_t m_writtenBytes = 0; // of the data so far
    bool m_haveHigh = false;
    uint8_t m_high = 0;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_tail; // the last bytes, held back
    size_t m_tailBytes = 0;      // how many: the zero tail's size when the sample may end in one
};
