#include "convert/DeclaredLength.h"

#include <cstdio>
#include <cstring>

#include "base/ByteOrder.h"
#include "base/Utf8Path.h"
#include "samples/ChunkWalk.h"

namespace {

// A hostile file may chain chunks without end: the walk stops after this many.
constexpr int kMaxLengthChunks = 4096;

} // namespace

uint64_t DeclaredFrames(const std::string& path) {
    UniqueFile file(OpenUtf8File(path, "rb"));
    if (!file) return 0;
    uint8_t head[12];
    if (std::fread(head, 1, 12, file.get()) != 12) return 0;
    if (std::memcmp(head, "fLaC", 4) == 0) {
        // The first metadata block is STREAMINFO (type 0, 34 bytes); its 36-bit total of samples per
        // channel starts in the low half of byte 13 of the block. 0 there means "not known".
        if ((head[4] & 0x7F) != 0 || GetBe24(head + 5) < 34) return 0;
        uint8_t info[18];
        std::memcpy(info, head + 8, 4);
        if (std::fread(info + 4, 1, 14, file.get()) != 14) return 0;
        return uint64_t(info[13] & 0x0F) << 32 | uint64_t(GetBe32(info + 14));
    }
    const bool riff = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(head, "FORM", 4) == 0 &&
                      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    if (!riff && !aiff) return 0;
    const CChunkWalk::Reader read = CChunkWalk::FileReader(file.get());
    // The end of the file is where a read comes short.
    CChunkWalk walk(read, UINT64_MAX, aiff, 12, kMaxLengthChunks);
    uint32_t blockAlign = 0;
    for (ChunkHeader chunk; walk.Next(chunk);) {
        if (riff && chunk.Is("fmt ") && chunk.size >= 16) {
            uint8_t fmt[16];
            if (!read(chunk.PayloadPos(), fmt, sizeof fmt)) return 0;
            blockAlign = GetLe16(fmt + 12);
        } else if (riff && chunk.Is("data")) {
            if (blockAlign == 0 || chunk.size == 0 || chunk.size == 0xFFFFFFFFu) return 0;
            return chunk.size / blockAlign;
        } else if (aiff && chunk.Is("COMM") && chunk.size >= 8) {
            uint8_t comm[6];
            if (!read(chunk.PayloadPos(), comm, sizeof comm)) return 0;
            return GetBe32(comm + 2); // after the channel count
        }
    }
    return 0;
}
