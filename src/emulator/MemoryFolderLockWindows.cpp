/*
 * Guards a memory folder with a byte-range lock on a ".lock" file inside it. Take opens the file,
 * tries for the lock without blocking and, if asked to wait, tries again every 50 milliseconds;
 * the holder then stores its process number at the start of the file for HolderPid in other
 * processes to read. The open handle carries the lock and passes to the returned object.
 */
#include "emulator/MemoryFolderLock.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/WindowsText.h"

namespace {

// The zeroed OVERLAPPED makes the read start at offset 0 wherever the file pointer stands. An
// empty or unreadable file gives 0, an unknown holder.
long HolderPid(HANDLE file) {
    char text[32] = {};
    DWORD got = 0;
    OVERLAPPED at{};
    if (!ReadFile(file, text, sizeof text - 1, &got, &at) || got == 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? pid : 0;
}

} // namespace

CMemoryFolderLock::~CMemoryFolderLock() {
    CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // closing the handle releases the lock
}

std::unique_ptr<CMemoryFolderLock> CMemoryFolderLock::Take(const std::string& folder, bool wait,
                                                           const std::function<void(long pid)>& waiting,
                                                           const std::function<bool()>& stop,
                                                           std::string& error) {
    const std::string path = folder + "\\.lock";
    // Sharing for reading and writing lets a second process open the file while the first has it
    // open; it needs the handle both to try the lock and to read the holder's number.
    HANDLE file =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // The lock covers a byte far past the pid text, so that reading the pid is never blocked.
    bool told = false;
    for (;;) {
        OVERLAPPED range{};
        range.Offset = 0x7FFFFFFF;
        // Windows allows a lock beyond the end of the file, so the file need not grow to reach
        // this byte.
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) break;
        if (!wait) {
            error = MemoryFolderInUseText(folder, HolderPid(file));
            CloseHandle(file);
            return nullptr;
        }
        if (!told && waiting) waiting(HolderPid(file));
        told = true;
        if (stop && stop()) {
            error = MemoryFolderInUseText(folder, HolderPid(file)) + "; stopped waiting";
            CloseHandle(file);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string pid = std::to_string(long(GetCurrentProcessId())) + "\r\n";
    DWORD written = 0;
    OVERLAPPED at{};
    // SetEndOfFile cuts the file at the file pointer, so the pointer goes to the start first; this
    // drops an earlier holder's number before the new one is written.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    WriteFile(file, pid.data(), DWORD(pid.size()), &written, &at);
    return std::unique_ptr<CMemoryFolderLock>(new CMemoryFolderLock(reinterpret_cast<std::intptr_t>(file)));
}
