#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The emulated sampler's memory folder for one process at a time: a second command on the same folder
// would otherwise load, change and save over the first one's samples. Held until destroyed.
class CMemoryFolderLock {
  public:
    ~CMemoryFolderLock();
    CMemoryFolderLock(const CMemoryFolderLock&) = delete;
    CMemoryFolderLock& operator=(const CMemoryFolderLock&) = delete;

    // Takes the lock of FOLDER (which must exist). When another process holds it: with wait, waiting(pid)
    // is called once and the lock is taken as soon as it is free, unless stop() says to give up first;
    // without wait it fails at once. Null with a sentence in error.
    static std::unique_ptr<CMemoryFolderLock> Take(const std::string& folder, bool wait,
                                                   const std::function<void(long pid)>& waiting,
                                                   const std::function<bool()>& stop, std::string& error);

  private:
    explicit CMemoryFolderLock(std::intptr_t handle) : m_handle(handle) {}
    std::intptr_t m_handle;
};

// "the emulated sampler's memory folder DIR is in use by process N" (N left out when unknown).
std::string MemoryFolderInUseText(const std::string& folder, long pid);
