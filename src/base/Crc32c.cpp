#include "base/Crc32c.h"

#include <array>
#include <cstring>

#include "base/ByteOrder.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define KESTROVA_CRC32C_SSE42 1
#endif

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u; // reflected

// Slicing by eight: eight tables of 256 entries.
struct Tables {
    std::array<std::array<uint32_t, 256>, 8> t{};
    Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

uint32_t Software(uint32_t crc, const uint8_t* p, size_t size) {
    static const Tables tables;
    const auto& t = tables.t;
    while (size >= 8) {
        // Bytes in file order, whatever the machine's byte order.
        const uint32_t low = GetLe32(p) ^ crc;
        const uint32_t high = GetLe32(p + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        p += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#ifdef KESTROVA_CRC32C_SSE42
__attribute__((target("sse4.2"))) uint32_t Hardware(uint32_t crc, const uint8_t* p, size_t size) {
    uint64_t c = crc;
    while (size >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
        p += 8;
        size -= 8;
    }
    uint32_t c32 = uint32_t(c);
    while (size-- > 0)
        c32 = _mm_crc32_u8(c32, *p++);
    return c32;
}

bool HasSse42() {
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

} // namespace

uint32_t Crc32cExtend(uint32_t crc, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
#ifdef KESTROVA_CRC32C_SSE42
    if (HasSse42()) return ~Hardware(crc, p, size);
#endif
    return ~Software(crc, p, size);
}
