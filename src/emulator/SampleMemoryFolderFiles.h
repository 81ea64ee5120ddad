#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The files of the emulated sampler's memory folder: their checksums, their names, how a sample file
// is read back and checked, and how the saves write and remove them.

inline constexpr const char* kMemoryManifest = "manifest.json";

// "crc32c-1a2b3c4d": CRC-32C of the file's bytes. Manifests of earlier versions carry 16 hex digits of
// FNV-1a; both are checked.
std::string MemoryFileChecksum(const std::vector<uint8_t>& bytes);

// Only a plain name of the folder itself: a manifest must not make us read or write elsewhere.
bool PlainMemoryFileName(const std::string& file);

// The name a save gives the file of a sample: "sample-7-1a2b3c4d.wav" (number and checksum), with
// "-2", "-3" ... when that name is taken.
std::string MemorySampleFileName(uint32_t number, const std::string& checksum, unsigned attempt);
// A file a save of ours writes under that name, or its temporary ".NAME.tmp" (of this version or an
// earlier one); the checksum it names (empty for the temporary files and the earlier names).
bool OurMemoryFileName(const std::string& name, std::string* checksum = nullptr);
bool OurMemoryTempName(const std::string& name);
// The names a save removes once no manifest names them: those it writes, and the sample-<16 hex
// digits>.wav of earlier versions. Whatever else a manifest names (a hand-edited one may name any file)
// stays.
bool RemovableMemoryFileName(const std::string& name);

// Reads a sample file: a 16-bit PCM WAV with the given channels whose bytes have the checksum (none:
// the format alone is checked). words gets the data chunk (whole frames), read straight into place.
bool ReadMemorySampleFile(const std::filesystem::path& path, uint32_t channels, const std::string& checksum,
                          std::vector<int16_t>& words, std::string& why);
// The same check without keeping the words: where the data chunk's words begin in the file and how many
// there are (whole frames).
bool CheckMemorySampleFile(const std::filesystem::path& path, uint32_t channels, const std::string& checksum,
                           uint64_t& dataOffset, uint64_t& dataWords, std::string& why);
// The checksum of a file as it is on the disk; empty when it cannot be read.
std::string MemoryFileChecksumOnDisk(const std::filesystem::path& path);

// For the kill test: ends the process before the step-th change on the disk when asked to; false when
// that change is to fail instead.
bool MemoryFolderStep();

// The changes a save makes, each one a step of the kill test.
class CMemoryFolderWriter {
  public:
    explicit CMemoryFolderWriter(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // NAME gets bytes through .NAME.tmp, flushed to the disk before the rename. With replace off the
    // rename never replaces a file (false with TargetExists set when NAME exists).
    bool Write(const std::string& name, const std::vector<uint8_t>& bytes, bool replace, bool& targetExists,
               std::string& error);
    bool SyncFolder(std::string& error);
    void Remove(const std::string& name);

  private:
    std::filesystem::path m_folder;
};
