#include "base/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

bool FlushFolderToDisk(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems take no fsync on a folder (EINVAL): their renames are as safe as they get.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

RenameOutcome RenameWithoutReplacing(const std::string& from, const std::string& to, std::string& error) {
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return RenameOutcome::Done;
    if (errno == EEXIST) return RenameOutcome::TargetExists;
    if (errno != EINVAL && errno != ENOSYS) {
        error = std::strerror(errno);
        return RenameOutcome::Failed;
    }
#endif
    // A file system without renameat2's flag: a hard link fails when the name exists.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return RenameOutcome::TargetExists;
        error = std::strerror(errno);
        return RenameOutcome::Failed;
    }
    ::unlink(from.c_str());
    return RenameOutcome::Done;
}

void KeepRunningPastFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}
