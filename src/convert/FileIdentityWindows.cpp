/*
 * Opens the file just long enough to query its index, volume serial number and change time, and
 * writes the outputs only when both queries succeed.
 */
#include "convert/FileIdentity.h"

#include <windows.h>

#include "base/WindowsText.h"

bool FileIdentity(const std::string& path, uint64_t& fileNumber, int64_t& changeTimeNs) {
    // Asking for attributes only, with full sharing, keeps out of other users' way; the backup
    // flag lets directories open too.
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool ok = GetFileInformationByHandle(file, &info) &&
                    GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(file);
    if (!ok) return false;
    fileNumber = (uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
                 uint64_t(info.dwVolumeSerialNumber) << 40;
    changeTimeNs = int64_t(basic.ChangeTime.QuadPart) * 100; // 100 ns steps
    return true;
}
