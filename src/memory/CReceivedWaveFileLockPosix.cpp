#include "memory/CReceivedWaveFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameFile(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

bool CReceivedWaveFileLock::Lock(const std::string& path) {
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Another receive may hold it for a moment while it removes what it took for a stale file.
    if (::flock(fd, LOCK_EX) != 0 || !SameFile(fd, path)) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

void CReceivedWaveFileLock::Release() {
    if (m_handle >= 0) ::close(int(m_handle)); // closing releases the lock
    m_handle = -1;
}

bool CReceivedWaveFileLock::RemoveIfUnlocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    // Removed while we hold the lock: a receive that created it meanwhile finds it gone once it locks.
    const bool removed =
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path) && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}
