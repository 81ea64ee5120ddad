#include "transfer/CSampleReader.h"

#include <windows.h>

#include "base/WindowsText.h"

CSampleReader::~CSampleReader() {
    Close();
}

bool CSampleReader::Open(const std::string& path, uint64_t dataOffset) {
    Close();
    m_dataOffset = dataOffset;
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) return false;
    // Others may still write, rename or delete the file while it is sent, as on other systems.
    HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A pipe put in the file's place must not hang the batch.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    m_file = reinterpret_cast<intptr_t>(file);
    return true;
}

void CSampleReader::Close() {
    if (m_file != -1) CloseHandle(reinterpret_cast<HANDLE>(m_file));
    m_file = -1;
}

bool CSampleReader::Read(uint64_t offset, uint8_t* out, uint32_t bytes) {
    if (m_file == -1) return false;
    uint64_t at = m_dataOffset + offset;
    while (bytes > 0) {
        // The offset travels with each read, so no shared file position is moved.
        OVERLAPPED position{};
        position.Offset = DWORD(at);
        position.OffsetHigh = DWORD(at >> 32);
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(m_file), out, DWORD(bytes), &got, &position) || got == 0)
            return false;
        out += got;
        at += got;
        bytes -= uint32_t(got);
    }
    return true;
}
