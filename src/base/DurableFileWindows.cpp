#include "base/DurableFile.h"

#include <windows.h>

#include "base/WindowsText.h"

bool FlushFolderToDisk(const std::string&) {
    return true; // NTFS journals its folder entries; there is no call for it
}

RenameOutcome RenameWithoutReplacing(const std::string& from, const std::string& to, std::string& error) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name exists.
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return RenameOutcome::Done;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return RenameOutcome::TargetExists;
    error = "Windows error " + std::to_string(code);
    return RenameOutcome::Failed;
}

void KeepRunningPastFileSizeLimit() {}
