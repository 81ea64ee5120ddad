#include "cli/CliReadProblem.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/Utf8Path.h"
#include "samples/CWaveFile.h"
#include "samples/EntryReason.h"

namespace {

// The reader's code 1 covers every way of not getting the bytes; tell them apart for the user.
std::string WhyNotOpened(const std::string& path) {
    namespace fs = std::filesystem;
    // The checks run from the path to the contents, and the first that applies gives the answer. A
    // missing file may set ec too, so that case is let through to the "no such file" answer below.
    std::error_code ec;
    const fs::path where = PathFromUtf8(path);
    const fs::file_status status = fs::status(where, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return "the path cannot be followed (" + ec.message() +
               "); check the path and its folders' permissions";
    if (!fs::exists(status)) return "no such file; check the path";
    if (fs::is_directory(status))
        return "is a folder, not a file; name the WAV files in it (for example " + path + "/*.wav)";
    if (!fs::is_regular_file(status)) return "not a regular file (a pipe, socket or device); name a WAV file";
    const std::uintmax_t size = fs::file_size(where, ec);
    if (!ec && size == 0) return "the file is empty (0 bytes); it holds no WAV data";
    // A file of exactly 4 GiB, 4294967296 bytes, is already one above UINT32_MAX and is named
    // here.
    if (!ec && size > UINT32_MAX) return "the file is larger than 4 GiB, more than a WAV file can hold";
    // Cleared first, so that an older error is not reported if the open fails without setting
    // errno.
    errno = 0;
    // The reader gave code 1, yet the file opens here, so mapping is the cause that remains.
    if (std::FILE* f = OpenUtf8File(path, "rb")) {
        std::fclose(f);
        return "the file cannot be mapped into memory; try again";
    }
    const int error = errno;
    return std::string("the file cannot be opened (") + (error ? std::strerror(error) : "unknown error") +
           "); check that you may read it";
}

} // namespace

std::string WhyNotReadable(const std::string& path) {
    CWaveFile wave;
    switch (wave.Open(path)) {
    case 0:
        return "read as a WAV file";
    case 1:
        return WhyNotOpened(path);
    case 2:
        return "not a RIFF file (it does not begin with \"RIFF\"); only WAV files can be added";
    case 3:
        return "not a WAV file (a RIFF file, but not of the form \"WAVE\"); only WAV files can be added";
    case 4:
        return "not a WAV file this program can read: no complete \"fmt \" chunk at offset 12 (the file is "
               "damaged or cut short)";
    case 5:
        return "a WAV file without a \"data\" chunk (the file is damaged or holds no audio)";
    default:
        return "cannot be read as a WAV file";
    }
}

std::string FormatProblem(const std::string& path) {
    CWaveFile wave;
    if (wave.Open(path) != 0) return WhyNotReadable(path);
    return FormatRulesProblem(path);
}
