#include "convert/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool CFileLock::Take(const std::string& path, bool exclusive) {
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // flock, not fcntl: its locks belong to the open file, so two caches in one process exclude each other
    // as two processes do.
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

void CFileLock::Release() {
    if (m_handle == kNone) return;
    ::close(int(m_handle)); // closing drops the lock
    m_handle = kNone;
}
