#include "convert/Dither.h"

#include <cmath>

void CTpdfQuantizer::Quantize(const float* in, int16_t* out, size_t count) {
    uint64_t x = m_nState;
    const float scale = 32768.0f * m_fGain;
    uint64_t clipped = 0;
    for (size_t i = 0; i < count; ++i) {
        const float v = in[i] * scale;
        // Full scale itself (1.0 of a float file) lies one step above the largest value: only what
        // lies beyond full scale counts as clipped.
        if (v >= 32767.0f || v <= -32768.0f) {
            if (v > 32768.0f || v < -32768.0f) ++clipped;
            out[i] = v > 0.0f ? int16_t(32767) : int16_t(-32768);
            continue;
        }
        const float whole = std::rint(v);
        if (whole == v) {
            out[i] = int16_t(whole);
            continue;
        }
        // xorshift64*: one draw gives the two uniform values whose difference is triangular.
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        const uint64_t r = x * 0x2545F4914F6CDD1Dull;
        const float a = float(uint32_t(r >> 40)) * (1.0f / 16777216.0f);
        const float b = float(uint32_t(r) & 0xFFFFFFu) * (1.0f / 16777216.0f);
        const float d = std::rint(v + (a - b));
        out[i] = int16_t(d >= 32767.0f ? 32767.0f : (d <= -32768.0f ? -32768.0f : d));
    }
    m_nClipped += clipped;
    m_nState = x;
}
