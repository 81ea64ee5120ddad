/*
 * Implements the lock as an open handle with a LockFileEx range on it, so the handle's life is the
 * lock's life.
 */
#include "convert/FileLock.h"

#include <windows.h>

#include "base/WindowsText.h"

bool CFileLock::Take(const std::string& path, bool exclusive) {
    Release();
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    // The zeroed offset with both length halves at MAXDWORD covers the whole file; a conflict
    // fails at once and the handle is closed here.
    if (!LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &at)) {
        CloseHandle(file);
        return false;
    }
    m_handle = reinterpret_cast<long long>(file);
    return true;
}

void CFileLock::Release() {
    if (m_handle == kNone) return;
    CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // closing drops the lock
    m_handle = kNone;
}
