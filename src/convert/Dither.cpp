#include "convert/Dither.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/Utf8Path.h"
#include "convert/ConvertCache.h"

namespace {
inline int16_t Clamp16(float v) {
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return int16_t(std::lrintf(v));
}

// Adding and taking away 1.5 * 2^23 rounds a float of magnitude below 2^22 to a whole number, in plain
// arithmetic that the compiler keeps in vector registers.
constexpr float kRounder = 12582912.0f;
} // namespace

void CTpdfQuantizer::Quantize(const float* in, int16_t* out, size_t count) {
    uint64_t x = m_nState;
    const float scale = 32768.0f * m_fGain;
    for (size_t i = 0; i < count; ++i) {
        // xorshift64*: one draw gives the two uniform values whose difference is triangular.
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        const uint64_t r = x * 0x2545F4914F6CDD1Dull;
        const float a = float(uint32_t(r >> 40)) * (1.0f / 16777216.0f);
        const float b = float(uint32_t(r) & 0xFFFFFFu) * (1.0f / 16777216.0f);
        out[i] = Clamp16(in[i] * scale + (a - b));
    }
    m_nState = x;
    // A second pass, apart from the dither's serial chain: a value that is a 16-bit value already passes
    // as it is, so silence stays silent and 16-bit content arrives bit for bit. Full scale itself (1.0
    // of a float file) lies one step above the largest value: only what lies beyond it counts as clipped.
    uint64_t clipped = 0;
    for (size_t i = 0; i < count; ++i) {
        const float v = in[i] * scale;
        const float whole = (v + kRounder) - kRounder;
        const bool exact = whole == v && v <= 32767.0f && v >= -32768.0f;
        out[i] = exact ? int16_t(whole) : out[i];
        clipped += uint64_t(v > 32768.0f) | uint64_t(v < -32768.0f);
    }
    m_nClipped += clipped;
}

uint64_t DitherSeed(const std::string& sourcePath) {
    uint64_t hash = 0;
    if (!CConvertCache::ContentHash(sourcePath, hash)) hash = 0;
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(PathFromUtf8(sourcePath), ec);
    // Mixed so that nearby sizes and hashes land far apart; never 0, which the generator cannot leave.
    uint64_t seed = (hash ^ (ec ? 0 : size) * 0x9E3779B97F4A7C15ull) + 0xD1B54A32D192ED03ull;
    seed ^= seed >> 31;
    return seed ? seed : 1;
}
