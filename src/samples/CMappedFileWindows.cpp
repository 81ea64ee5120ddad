#include "samples/CMappedFile.h"

#include <windows.h>

#include "samples/WindowsText.h"

CMappedFile::~CMappedFile() {
    Close();
}

bool CMappedFile::Open(const std::string& path, uint32_t size) {
    Close();
    std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) return false;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;

    // Only regular disk files: a pipe or a console would block or map something that is not a file.
    LARGE_INTEGER fileSize{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &fileSize) || fileSize.QuadPart <= 0 ||
        uint64_t(fileSize.QuadPart) > UINT32_MAX) {
        CloseHandle(file);
        return false;
    }
    // A view longer than the file cannot be made read-only; never map more than the file holds.
    auto whole = uint32_t(fileSize.QuadPart);
    uint32_t mapSize = (size == 0 || size > whole) ? whole : size;

    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, mapSize, nullptr);
    if (mapping == nullptr) {
        CloseHandle(file);
        return false;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, mapSize);
    if (view == nullptr) {
        CloseHandle(mapping);
        CloseHandle(file);
        return false;
    }
    m_hFile = reinterpret_cast<intptr_t>(file);
    m_hMapping = mapping;
    m_pView = static_cast<const uint8_t*>(view);
    m_nSize = mapSize;
    return true;
}

void CMappedFile::Close() {
    // The mapping object first, then the view, then the file, as the reader has always released them.
    if (m_hMapping) CloseHandle(m_hMapping);
    if (m_pView) UnmapViewOfFile(m_pView);
    if (m_hFile != -1) CloseHandle(reinterpret_cast<HANDLE>(m_hFile));
    m_hMapping = nullptr;
    m_pView = nullptr;
    m_hFile = -1;
    m_nSize = 0;
}
