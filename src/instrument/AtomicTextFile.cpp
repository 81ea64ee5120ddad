/*
 * Replaces a text file in one step: the text goes to a temporary file, is flushed and closed, and
 * only then renamed over the target. A failure after the temporary file is open leaves the target
 * alone and removes that file.
 */
#include "instrument/AtomicTextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/FileFlush.h"
#include "base/Utf8Path.h"

namespace fs = std::filesystem;

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    const fs::path target = PathFromUtf8(path);
    // A name of its own beside the target, so the rename stays on one file system.
    const std::string tempName = path + ".tmp-" + std::to_string(std::random_device{}());
    const fs::path temp = PathFromUtf8(tempName);
    std::FILE* file = OpenUtf8File(tempName, "wb");
    if (!file) {
        error = "cannot write in the folder of " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    // errno is kept at once, since the calls that follow may overwrite it.
    int failure = ok ? 0 : errno;
    if (ok && !FlushToDisk(file)) {
        ok = false;
        failure = errno;
    }
    // A close can still report a failed write, but it must not replace the reason of an earlier
    // failure.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temp, target, ec);
        if (!ec) return true;
        error = "cannot replace " + path + " (" + ec.message() + ")";
    } else {
        error = "cannot write " + path + " (" + std::strerror(failure) + "); the file is as it was";
    }
    fs::remove(temp, ec);
    return false;
}
