#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "memory/CReceivedWaveFileLock.h"
#include "samples/WaveWriter.h"
#include "smdi/SmdiReplies.h"

// "007 Piano C3.wav": the number keeps samples of the same name apart; '/', '\', ':' and other
// characters that a file system or a shell treats specially, control characters and trailing dots or
// blanks become '_' or go. A name longer than the file system takes (kReceivedNameMax bytes) is cut,
// keeping the number, a readable start and whole UTF-8 characters. The sample's own name is not changed.
std::string ReceivedFileName(uint32_t number, const std::string& sampleName);
inline constexpr size_t kReceivedNameMax = 255;

// The temporary names a received file may be written under: ".007 Piano C3.~1" to ".~9", in the same
// folder, no longer than the final name so that every final name the file system takes has them. Each
// is created exclusively and locked while it is written; two receives into one folder take two of them,
// and what a killed receive left (unlocked) is removed by the next.
std::string ReceivedTempName(const std::string& finalName, unsigned slot = 1);
inline constexpr unsigned kReceivedTempSlots = 9;

// Why a received file was not written; code decides on this, the message is for people.
enum class WaveFileError {
    None,
    Exists,      // a file of that name exists (and replacing is off), or appeared while the sample came
    NotAFile,    // a folder or another non-file stands at the name: never replaced
    TooLong,     // the sample does not fit a WAV file
    NameTooLong, // the folder's file system takes no name that long
    Folder,      // the folder cannot be written to, or the name cannot be looked at
    Write,       // a write, the flush to the disk or the rename failed (disk full, file size limit)
    Incomplete,  // the data did not all come
};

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

    // None, or why not with a sentence: the file exists (and overwrite is off), something else stands
    // at the name, the folder cannot be written, or the sample is too long for a WAV file. A temporary
    // file that an earlier, killed receive left for this name is removed first.
    WaveFileError Create(const std::string& path, const SmdiSampleHeader& header, bool overwrite,
                         std::string& error);
    // Data bytes as they come off the wire (words high byte first; a word may be split across calls).
    WaveFileError Append(const uint8_t* bytes, uint32_t count, std::string& error);
    // The trailer, the flush to the disk, then the rename (one that replaces nothing unless overwrite is
    // on); an error and no file when the data is incomplete or a write fails.
    WaveFileError Commit(std::string& error);

    uint64_t DataBytes() const { return m_dataBytes; }

  private:
    WaveFileError Write(const uint8_t* data, size_t size, std::string& error);
    void Discard();

    CWaveWriter m_writer;
    CReceivedWaveFileLock m_lock; // on m_tempPath while it is ours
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
