#include "convert/DeclaredLength.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/Utf8Path.h"

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A hostile file may chain chunks without end: the walk stops after this many.
constexpr int kMaxChunks = 4096;

} // namespace

uint64_t DeclaredFrames(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(OpenUtf8File(path, "rb"));
    if (!file) return 0;
    uint8_t head[12];
    if (std::fread(head, 1, 12, file.get()) != 12) return 0;
    if (std::memcmp(head, "fLaC", 4) == 0) {
        // The first metadata block is STREAMINFO (type 0, 34 bytes); its 36-bit total of samples per
        // channel starts in the low half of byte 13 of the block. 0 there means "not known".
        if ((head[4] & 0x7F) != 0 || (uint32_t(head[5]) << 16 | uint32_t(head[6]) << 8 | head[7]) < 34)
            return 0;
        uint8_t info[18];
        std::memcpy(info, head + 8, 4);
        if (std::fread(info + 4, 1, 14, file.get()) != 14) return 0;
        return uint64_t(info[13] & 0x0F) << 32 | uint64_t(Be32(info + 14));
    }
    const bool riff = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(head, "FORM", 4) == 0 &&
                      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    if (!riff && !aiff) return 0;
    uint64_t pos = 12;
    uint32_t blockAlign = 0;
    for (int i = 0; i < kMaxChunks; ++i) {
        uint8_t chunk[8];
        if (std::fseek(file.get(), long(pos), SEEK_SET) != 0) return 0;
        if (std::fread(chunk, 1, 8, file.get()) != 8) return 0;
        const uint64_t size = riff ? Le32(chunk + 4) : Be32(chunk + 4);
        if (riff && std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            uint8_t fmt[16];
            if (std::fread(fmt, 1, 16, file.get()) != 16) return 0;
            blockAlign = Le16(fmt + 12);
        } else if (riff && std::memcmp(chunk, "data", 4) == 0) {
            if (blockAlign == 0 || size == 0 || size == 0xFFFFFFFFull) return 0;
            return size / blockAlign;
        } else if (aiff && std::memcmp(chunk, "COMM", 4) == 0 && size >= 8) {
            uint8_t comm[6];
            if (std::fread(comm, 1, 6, file.get()) != 6) return 0;
            return Be32(comm + 2); // after the channel count
        }
        pos += 8 + size + (size & 1);
        if (pos > uint64_t(0x7FFFFFFF)) return 0;
    }
    return 0;
}
