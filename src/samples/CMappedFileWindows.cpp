/*
 * Gives the bytes of a disk file on Windows through a mapped view or through reads at an offset.
 * Both ways of opening first close what was open, then go through OpenChecked, which hands over an
 * owned handle or -1. Members are set only after every step has worked, so a failed open leaves
 * the object closed.
 */
#include "samples/CMappedFile.h"

#include <algorithm>

#include <windows.h>

#include "base/WindowsText.h"

CMappedFile::~CMappedFile() {
    Close();
}

intptr_t CMappedFile::OpenChecked(const std::string& path, uint32_t& fileSize) {
    std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) return -1;
    // Others may read the file meanwhile, but a program that has it open for writing makes this
    // open fail.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    // Only regular disk files: a pipe or a console would block or map something that is not a file.
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
        uint64_t(size.QuadPart) > UINT32_MAX) {
        CloseHandle(file);
        return -1;
    }
    fileSize = uint32_t(size.QuadPart);
    // INVALID_HANDLE_VALUE is -1 as an integer, so it matches the class's mark for "closed".
    return reinterpret_cast<intptr_t>(file);
}

bool CMappedFile::OpenUnmapped(const std::string& path) {
    Close();
    uint32_t fileSize = 0;
    const intptr_t file = OpenChecked(path, fileSize);
    if (file == -1) return false;
    m_hFile = file;
    m_nSize = fileSize;
    return true;
}

size_t CMappedFile::ReadAt(uint64_t offset, uint8_t* out, size_t n) const {
    if (m_hFile == -1 || offset >= m_nSize) return 0;
    size_t done = 0;
    while (done < n) {
        // The handle is a synchronous one, so ReadFile still blocks; the OVERLAPPED only tells it
        // where to start.
        OVERLAPPED at{};
        const uint64_t position = offset + done;
        at.Offset = DWORD(position);
        at.OffsetHigh = DWORD(position >> 32);
        // ReadFile counts in 32 bits, so a larger request is read in pieces of at most 1 GiB.
        const DWORD want = DWORD(std::min<size_t>(n - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(m_hFile), out + done, want, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

bool CMappedFile::Open(const std::string& path, uint32_t size) {
    Close();
    uint32_t whole = 0;
    const intptr_t opened = OpenChecked(path, whole);
    if (opened == -1) return false;
    HANDLE file = reinterpret_cast<HANDLE>(opened);
    // A view longer than the file cannot be made read-only; never map more than the file holds.
    uint32_t mapSize = (size == 0 || size > whole) ? whole : size;

    // The high half of the size can be 0 because OpenChecked refuses files above UINT32_MAX bytes.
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
    m_hFile = opened;
    m_hMapping = mapping;
    m_pView = static_cast<const uint8_t*>(view);
    m_nSize = mapSize;
    return true;
}

void CMappedFile::Close() {
    // The mapping object first, then the view, then the file, as the reader has always released them.
    if (m_hMapping) CloseHandle(m_hMapping);
    // The view holds its own reference to the mapping object, so it outlives the handle closed
    // above.
    if (m_pView) UnmapViewOfFile(m_pView);
    if (m_hFile != -1) CloseHandle(reinterpret_cast<HANDLE>(m_hFile));
    m_hMapping = nullptr;
    m_pView = nullptr;
    m_hFile = -1;
    m_nSize = 0;
}
