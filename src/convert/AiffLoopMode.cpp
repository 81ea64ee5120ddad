#include "convert/AiffLoopMode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/ByteOrder.h"
#include "base/Utf8Path.h"
#include "samples/ChunkWalk.h"

namespace {

// A hostile file may chain chunks without end: the walk stops after this many.
constexpr uint32_t kMaxChunks = 4096;

} // namespace

int AiffSustainPlayMode(const std::string& path) {
    UniqueFile file(OpenUtf8File(path, "rb"));
    if (!file) return -1;
    uint8_t head[12];
    if (std::fread(head, 1, 12, file.get()) != 12) return -1;
    if (std::memcmp(head, "FORM", 4) != 0 ||
        (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
        return -1;
    const CChunkWalk::Reader read = CChunkWalk::FileReader(file.get());
    // The end of the file is where a read comes short.
    CChunkWalk walk(read, UINT64_MAX, true, 12, kMaxChunks);
    for (ChunkHeader chunk; walk.Next(chunk);) {
        if (!chunk.Is("INST")) continue;
        // Base note, detune, key and velocity range (6 bytes), gain (2), then the sustain loop's mode.
        uint8_t inst[10];
        if (chunk.size < 10 || !read(chunk.PayloadPos(), inst, sizeof inst)) return -1;
        return int(GetBe16(inst + 8));
    }
    return -1;
}
