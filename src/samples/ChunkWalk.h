#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

// The one walk over the chunks of a RIFF (WAV) or IFF (AIFF) file: the WAV reader, the converter's
// length probe and whatever else reads chunk lists take each chunk header from here, so that a hostile
// size or a missing pad byte is handled once.
struct ChunkHeader {
    uint64_t pos = 0;      // of the 8-byte header
    char id[4] = {};       // the four bytes as they stand
    uint32_t size = 0;     // the payload's declared size
    bool readable = false; // the id is four printable ASCII characters
    bool fits = false;     // the payload ends inside the file

    bool Is(const char (&name)[5]) const;
    uint64_t PayloadPos() const { return pos + 8; }
};

class CChunkWalk {
  public:
    // Reads count bytes at pos into out; false when they are not all in the file.
    using Reader = std::function<bool(uint64_t pos, uint8_t* out, size_t count)>;
    // Reads an open file through fseek and fread, as far as a long reaches everywhere (2 GiB).
    static Reader FileReader(std::FILE* file);

    // From the chunk at `start` (12: the first after the RIFF or FORM header) up to fileSize; sizes are
    // big-endian in IFF files. maxChunks: where a reader that pays for each step stops a hostile chain.
    CChunkWalk(Reader read, uint64_t fileSize, bool bigEndian = false, uint64_t start = 12,
               uint32_t maxChunks = UINT32_MAX);

    // The next chunk header; false when no whole header is left in the file.
    bool Next(ChunkHeader& chunk);

  private:
    bool ReadHeader(uint64_t pos, ChunkHeader& chunk) const;
    bool LooksLikeId(uint64_t pos) const;

    Reader m_read;
    uint64_t m_size;
    bool m_bigEndian;
    uint64_t m_next;
    uint32_t m_left;
};
