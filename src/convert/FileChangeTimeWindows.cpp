#include "convert/FileChangeTime.h"

#include <windows.h>

#include <cwchar>

#include "base/WindowsText.h"

bool FileSystemKeepsChangeTime(const std::string& path) {
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    wchar_t name[MAX_PATH + 1] = {};
    const BOOL ok =
        GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1);
    CloseHandle(file);
    if (!ok) return true;
    // "FAT", "FAT32" and "exFAT" keep no change time.
    return std::wcsstr(name, L"FAT") == nullptr;
}
