#include "instrument/AtomicTextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "convert/FileFlush.h"
#include "samples/Utf8Path.h"

#ifdef _WIN32
#include <process.h>
#define KESTROVA_GETPID _getpid
#else
#include <unistd.h>
#define KESTROVA_GETPID getpid
#endif

namespace fs = std::filesystem;

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    const fs::path target = PathFromUtf8(path);
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(KESTROVA_GETPID());
#ifdef _WIN32
    std::FILE* file = _wfopen(temp.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(temp.c_str(), "wb");
#endif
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
