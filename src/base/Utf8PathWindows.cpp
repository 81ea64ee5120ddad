#include "base/Utf8Path.h"

#include <cstdio>

#include "base/WindowsText.h"

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(WideFromUtf8(text));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    return Utf8FromWide(path.wstring());
}

std::FILE* OpenUtf8File(const std::string& path, const char* mode) {
    const std::string modeText = mode;
    return _wfopen(WideFromUtf8(path).c_str(), std::wstring(modeText.begin(), modeText.end()).c_str());
}
