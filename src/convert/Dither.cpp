#include "convert/Dither.h"

#include <cmath>

namespace {
inline int16_t Clamp16(float v) {
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return int16_t(std::lrintf(v));
}
} // namespace

void CTpdfQuantizer::Quantize(const float* in, int16_t* out, size_t count) {
    uint64_t x = m_nState;
    for (size_t i = 0; i < count; ++i) {
        // xorshift64*: one draw gives the two uniform values whose difference is triangular.
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        const uint64_t r = x * 0x2545F4914F6CDD1Dull;
        const float a = float(uint32_t(r >> 40)) * (1.0f / 16777216.0f);
        const float b = float(uint32_t(r) & 0xFFFFFFu) * (1.0f / 16777216.0f);
        out[i] = Clamp16(in[i] * 32768.0f + (a - b));
    }
    m_nState = x;
}
