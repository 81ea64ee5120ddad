#include "instrument/AtomicTextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/DurableFile.h"
#include "base/Utf8Path.h"
#include "convert/FileLock.h"

namespace fs = std::filesystem;

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    std::error_code ec;
    fs::path target = PathFromUtf8(path);
    // A link stays a link: the file it points to gets the new content.
    if (fs::is_symlink(target, ec)) {
        const fs::path real = fs::weakly_canonical(target, ec);
        if (ec) {
            error = "cannot follow the link " + path + " (" + ec.message() + ")";
            return false;
        }
        target = real;
    }
    const std::string real = Utf8FromPath(target);
    const bool exists = fs::exists(target, ec);
    // A second program saving the same file at the same time: one of them says so instead of both writing.
    CFileLock lock;
    if (exists && !lock.TryExclusive(real)) {
        error = "another program is saving " + path + " right now (or it cannot be opened); try again";
        return false;
    }
    const fs::perms mode = exists ? fs::status(target, ec).permissions() : fs::perms::unknown;
    // A name of its own beside the target, so the rename stays on one file system.
    const std::string tempName = real + ".tmp-" + std::to_string(std::random_device{}());
    const fs::path temp = PathFromUtf8(tempName);
    std::FILE* file = OpenUtf8File(tempName, "wb");
    if (!file) {
        error = "cannot write in the folder of " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    int failure = ok ? 0 : errno;
    if (ok && !FlushToDisk(file)) {
        ok = false;
        failure = errno;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok) {
        // The file keeps the permissions it had (a private file stays private).
        if (mode != fs::perms::unknown) fs::permissions(temp, mode, ec);
        ec.clear();
        fs::rename(temp, target, ec);
        if (!ec) {
            if (!FlushFolderToDisk(
                    Utf8FromPath(target.parent_path().empty() ? fs::path(".") : target.parent_path()))) {
                error = "saved " + path +
                        ", but its folder could not be put on the disk; a power cut now "
                        "could undo the save";
                return false;
            }
            return true;
        }
        error = "cannot replace " + path + " (" + ec.message() + ")";
    } else {
        error = "cannot write " + path + " (" + std::strerror(failure) + "); the file is as it was";
    }
    fs::remove(temp, ec);
    return false;
}
