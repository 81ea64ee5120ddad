/*
 * Converts names between UTF-8 and UTF-16 where they meet the file system, and opens files through
 * the wide runtime calls.
 */
#include "base/Utf8Path.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "base/WindowsText.h"

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(WideFromUtf8(text));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    return Utf8FromWide(path.wstring());
}

std::FILE* OpenUtf8File(const std::string& path, const char* mode) {
    std::wstring wideMode;
    bool exclusive = false;
    // Takes "x" out of the mode: "wbx" sets exclusive and leaves "wb" for the wide call.
    for (const char* c = mode; *c != '\0'; ++c) {
        if (*c == 'x')
            exclusive = true;
        else
            wideMode += wchar_t(*c);
    }
    const std::wstring name = WideFromUtf8(path);
    if (!exclusive) return _wfopen(name.c_str(), wideMode.c_str());
    // msvcrt's fopen does not know "x": create the file exclusively first, then hand it to stdio.
    const int fd = _wopen(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    // With _O_EXCL an existing name fails here, before anything is truncated.
    if (fd < 0) return nullptr;
    std::FILE* file = _wfdopen(fd, wideMode.c_str());
    // Once _wfdopen succeeds the stream owns fd and fclose closes it; after a failure it must be
    // closed here.
    if (file == nullptr) _close(fd);
    return file;
}
