#pragma once

#include <cstdint>
#include <string>

// Read-only mapping of a whole file. The only place that knows the platform's mapping calls
// (CMappedFile.cpp for POSIX, CMappedFileWindows.cpp for Windows). Paths are UTF-8.
class CMappedFile {
  public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps `size` bytes (0: the whole file) read-only; closes a previous mapping first.
    bool Open(const std::string& path, uint32_t size = 0);
    // Opens the file for ReadAt only, with the same checks and without a mapping (m_pView stays null):
    // quicker when only a few hundred bytes are wanted.
    bool OpenUnmapped(const std::string& path);
    // Copies up to n bytes from `offset` of a file opened either way; returns how many it got.
    size_t ReadAt(uint64_t offset, uint8_t* out, size_t n) const;
    void Close();

    uint32_t m_nSize = 0;
    const uint8_t* m_pView = nullptr;

  private:
    // The descriptor (the HANDLE on Windows) of a regular, non-empty file of at most 4 GiB, and its
    // size; -1 otherwise.
    static intptr_t OpenChecked(const std::string& path, uint32_t& fileSize);

    intptr_t m_hFile = -1;      // descriptor, or the file's HANDLE on Windows; -1 while closed
    [[maybe_unused]] void* m_hMapping = nullptr; // the file-mapping object (Windows only)
};
