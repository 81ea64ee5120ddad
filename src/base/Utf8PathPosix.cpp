/*
 * Passes names through byte for byte, with no check that they are UTF-8, and leaves the mode, "x"
 * included, to fopen.
 */
#include "base/Utf8Path.h"

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(text);
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    return path.string();
}

std::FILE* OpenUtf8File(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}
