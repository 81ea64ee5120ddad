#include "samples/CMappedFile.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CMappedFile::~CMappedFile() {
    Close();
}

intptr_t CMappedFile::OpenChecked(const std::string& path, uint32_t& fileSize) {
    // Non-blocking, so that a FIFO given as a path cannot hang the open; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;

    struct stat st {};
    // Only regular files: a FIFO or a device would block or map something that is not a file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
        ::close(fd);
        return -1;
    }
    fileSize = static_cast<uint32_t>(st.st_size);
    return fd;
}

bool CMappedFile::OpenUnmapped(const std::string& path) {
    Close();
    uint32_t fileSize = 0;
    const intptr_t fd = OpenChecked(path, fileSize);
    if (fd < 0) return false;
    m_hFile = fd;
    m_nSize = fileSize;
    return true;
}

size_t CMappedFile::ReadAt(uint64_t offset, uint8_t* out, size_t n) const {
    if (m_hFile < 0 || offset >= m_nSize) return 0;
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(int(m_hFile), out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool CMappedFile::Open(const std::string& path, uint32_t size) {
    Close();
    uint32_t fileSize = 0;
    const int fd = int(OpenChecked(path, fileSize));
    if (fd < 0) return false;
    // Touching a page past the end of the file would fault, so never map more than the file holds.
    uint32_t mapSize = (size == 0 || size > fileSize) ? fileSize : size;

    void* view = ::mmap(nullptr, mapSize, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    m_hFile = fd;
    m_pView = static_cast<const uint8_t*>(view);
    m_nSize = mapSize;
    return true;
}

void CMappedFile::Close() {
    if (m_pView) ::munmap(const_cast<uint8_t*>(m_pView), m_nSize);
    if (m_hFile >= 0) ::close(int(m_hFile));
    m_pView = nullptr;
    m_hFile = -1;
    m_nSize = 0;
}
