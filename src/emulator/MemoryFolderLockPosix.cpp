/*
 * Guards a memory folder with flock on a ".lock" file inside it. Take opens the file, tries for
 * the lock without blocking and, if asked to wait, tries again every 50 milliseconds; the winner
 * writes its process number into the file, where HolderPid of a waiting process finds it. The open
 * descriptor is the lock, and the returned object owns it.
 */
#include "emulator/MemoryFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Gives 0 when the file is empty, unreadable or holds no positive number, which the message text
// takes as an unknown holder. The buffer is zeroed and one byte is held back, so strtol finds a
// terminator.
long HolderPid(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? pid : 0;
}

} // namespace

CMemoryFolderLock::~CMemoryFolderLock() {
    ::close(int(m_handle)); // closing the descriptor releases the lock
}

std::unique_ptr<CMemoryFolderLock> CMemoryFolderLock::Take(const std::string& folder, bool wait,
                                                           const std::function<void(long pid)>& waiting,
                                                           const std::function<bool()>& stop,
                                                           std::string& error) {
    const std::string path = folder + "/.lock";
    // O_CLOEXEC keeps the descriptor out of programs started later by exec, which would otherwise
    // hold the lock on after this process ends. O_NOFOLLOW makes the open fail when ".lock" is a
    // symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // The text is built before close, which may change errno.
            error = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return nullptr;
        }
        if (!wait) {
            error = MemoryFolderInUseText(folder, HolderPid(fd));
            ::close(fd);
            return nullptr;
        }
        if (!told && waiting) waiting(HolderPid(fd));
        told = true;
        if (stop && stop()) {
            error = MemoryFolderInUseText(folder, HolderPid(fd)) + "; stopped waiting";
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Who holds it, for the next process that has to wait.
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only the message of a waiting process lacks the number.
    }
    return std::unique_ptr<CMemoryFolderLock>(new CMemoryFolderLock(fd));
}
