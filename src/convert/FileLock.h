#pragma once

#include <string>

// An advisory lock on a file, held while the object lives: shared by every process that still has to send
// a converted file, exclusive for the one that removes it or is writing it.
class CFileLock {
  public:
    CFileLock() = default;
    ~CFileLock();
    CFileLock(CFileLock&& other) noexcept;
    CFileLock& operator=(CFileLock&& other) noexcept;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Waits for no one: false when another holder's lock conflicts or the file cannot be opened.
    bool TryShared(const std::string& path);
    bool TryExclusive(const std::string& path);
    bool Held() const { return m_handle != kNone; }
    void Release();

  private:
    bool Take(const std::string& path, bool exclusive);

    static constexpr long long kNone = -1;
    long long m_handle = kNone; // a descriptor, or a HANDLE on Windows
};
