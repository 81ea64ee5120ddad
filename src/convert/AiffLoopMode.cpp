#include "convert/AiffLoopMode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/Utf8Path.h"

namespace {

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// A hostile file may chain chunks without end: the walk stops after this many.
constexpr int kMaxAiffChunks = 4096;

} // namespace

int AiffSustainPlayMode(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(OpenUtf8File(path, "rb"));
    if (!file) return -1;
    uint8_t head[12];
    if (std::fread(head, 1, 12, file.get()) != 12) return -1;
    if (std::memcmp(head, "FORM", 4) != 0 ||
        (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
        return -1;
    uint64_t pos = 12;
    for (int i = 0; i < kMaxAiffChunks; ++i) {
        uint8_t chunk[8];
        if (std::fseek(file.get(), long(pos), SEEK_SET) != 0) return -1;
        if (std::fread(chunk, 1, 8, file.get()) != 8) return -1;
        const uint64_t size = Be32(chunk + 4);
        if (std::memcmp(chunk, "INST", 4) == 0) {
            // Base note, detune, key and velocity range (6 bytes), gain (2), then the sustain loop's mode.
            uint8_t inst[10];
            if (size < 10 || std::fread(inst, 1, 10, file.get()) != 10) return -1;
            return int(uint32_t(inst[8]) << 8 | inst[9]);
        }
        pos += 8 + size + (size & 1);
        if (pos > uint64_t(0x7FFFFFFF)) return -1;
    }
    return -1;
}
