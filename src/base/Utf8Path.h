#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// File names travel through the program as UTF-8 text. On Windows they reach the file system through
// the wide calls; elsewhere the bytes are the name, whatever they are.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8FromPath(const std::filesystem::path& path);
// The last part of a path (a file's name with its extension), UTF-8 in and out.
inline std::string Utf8FileName(const std::string& path) {
    return Utf8FromPath(PathFromUtf8(path).filename());
}
// std::fopen with a UTF-8 name; "x" (only a new file, never through an existing one or a link) on every
// platform, Windows included.
std::FILE* OpenUtf8File(const std::string& path, const char* mode);

// A file opened so that it closes when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;
