#include "samples/ChunkWalk.h"

#include <cstring>
#include <utility>

#include "base/ByteOrder.h"

bool ChunkHeader::Is(const char (&name)[5]) const {
    return std::memcmp(id, name, 4) == 0;
}

CChunkWalk::Reader CChunkWalk::FileReader(std::FILE* file) {
    return [file](uint64_t pos, uint8_t* out, size_t count) {
        return pos <= uint64_t(0x7FFFFFFF) && std::fseek(file, long(pos), SEEK_SET) == 0 &&
               std::fread(out, 1, count, file) == count;
    };
}

CChunkWalk::CChunkWalk(Reader read, uint64_t fileSize, bool bigEndian, uint64_t start, uint32_t maxChunks)
    : m_read(std::move(read)), m_size(fileSize), m_bigEndian(bigEndian), m_next(start), m_left(maxChunks) {}

bool CChunkWalk::LooksLikeId(uint64_t pos) const {
    uint8_t id[4];
    if (m_size < 4 || pos > m_size - 4 || !m_read(pos, id, 4)) return false;
    for (uint8_t c : id)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool CChunkWalk::ReadHeader(uint64_t pos, ChunkHeader& chunk) const {
    uint8_t header[8];
    if (m_size < 8 || pos > m_size - 8 || !m_read(pos, header, 8)) return false;
    chunk.pos = pos;
    std::memcpy(chunk.id, header, 4);
    chunk.size = m_bigEndian ? GetBe32(header + 4) : GetLe32(header + 4);
    chunk.readable = true;
    for (int i = 0; i < 4; ++i)
        chunk.readable = chunk.readable && header[i] >= 0x20 && header[i] <= 0x7E;
    chunk.fits = uint64_t(chunk.size) <= m_size - 8 - pos;
    return true;
}

bool CChunkWalk::Next(ChunkHeader& chunk) {
    if (m_left == 0 || !ReadHeader(m_next, chunk)) return false;
    --m_left;
    uint64_t next = chunk.pos + 8 + uint64_t(chunk.size) + (chunk.size & 1u);
    // Some writers forget the pad byte after an odd-sized chunk: take the unpadded position when only it
    // holds something that looks like a chunk id.
    if ((chunk.size & 1u) && !LooksLikeId(next) && LooksLikeId(next - 1)) --next;
    m_next = next;
    return true;
}
