#include "memory/CReceivedWaveFileLock.h"

#include <filesystem>
#include <system_error>

#include "base/Utf8Path.h"

// A file another process has open cannot be removed here (it is opened without delete sharing): the
// open file is its own lock.
bool CReceivedWaveFileLock::Lock(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(PathFromUtf8(path), ec);
}

void CReceivedWaveFileLock::Release() {}

bool CReceivedWaveFileLock::RemoveIfUnlocked(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(PathFromUtf8(path), ec);
}
