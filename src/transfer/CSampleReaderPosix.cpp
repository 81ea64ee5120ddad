/*
 * Reads the audio with pread at absolute positions, so the descriptor's own file position plays no
 * part and Read calls may come in any order after Open.
 */
#include "transfer/CSampleReader.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CSampleReader::~CSampleReader() {
    Close();
}

bool CSampleReader::Open(const std::string& path, uint64_t dataOffset) {
    Close();
    // O_NONBLOCK: a FIFO put in the file's place must not hang the batch.
    m_file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    m_dataOffset = dataOffset;
    return m_file >= 0;
}

void CSampleReader::Close() {
    if (m_file >= 0) ::close(int(m_file));
    m_file = -1;
}

bool CSampleReader::Read(uint64_t offset, uint8_t* out, uint32_t bytes) {
    if (m_file < 0) return false;
    uint64_t at = m_dataOffset + offset;
    while (bytes > 0) {
        ssize_t got = ::pread(int(m_file), out, bytes, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the file: with bytes still due, the read fails, though out may be
        // partly filled.
        if (got <= 0) return false;
        out += got;
        at += uint64_t(got);
        bytes -= uint32_t(got);
    }
    return true;
}
