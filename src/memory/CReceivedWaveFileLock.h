#pragma once

#include <cstdint>
#include <string>

// A lock on a receive's temporary file, held while the file is written: a second receive into the same
// folder tells a live temporary file (locked) from one a killed receive left (unlocked, so removable).
class CReceivedWaveFileLock {
  public:
    CReceivedWaveFileLock() = default;
    ~CReceivedWaveFileLock() { Release(); }
    CReceivedWaveFileLock(const CReceivedWaveFileLock&) = delete;
    CReceivedWaveFileLock& operator=(const CReceivedWaveFileLock&) = delete;

    // Locks the file at path (just created by us); false when it cannot be locked or is no longer the
    // file at path (another receive removed it between the creation and the lock).
    bool Lock(const std::string& path);
    void Release();

    // Removes the file at path when no receive holds its lock; true when it was removed.
    static bool RemoveIfUnlocked(const std::string& path);

  private:
    std::intptr_t m_handle = -1;
};
