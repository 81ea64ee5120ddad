#pragma once

#include <cstddef>
#include <cstdint>

// A complex number of two doubles, real part first.
struct Complex {
    double re = 0.0;
    double im = 0.0;
};

inline Complex operator+(Complex a, Complex b) {
    return {a.re + b.re, a.im + b.im};
}
inline Complex operator-(Complex a, Complex b) {
    return {a.re - b.re, a.im - b.im};
}
// (a+bi)(c+di) = (ac - bd) + (ad + bc)i, in exactly this order of operations.
inline Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// e^x (cos y, sin y) for x + yi.
Complex ComplexExp(Complex z);

// Number of significant bits of n; 0 for n <= 0.
int BitLength(int64_t n);
// The lowest n bits of i in reverse order; 0 for n <= 0.
int64_t ReverseBits(int64_t i, int n);

// ReverseBits without the loop, the same result for 0 <= n <= 64; i below 2^n.
inline uint64_t ReverseLowBits(uint64_t v, int n) {
    if (n <= 0) return 0;
    v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
    v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
    v = ((v >> 8) & 0x00FF00FF00FF00FFull) | ((v & 0x00FF00FF00FF00FFull) << 8);
    v = ((v >> 16) & 0x0000FFFF0000FFFFull) | ((v & 0x0000FFFF0000FFFFull) << 16);
    v = (v >> 32) | (v << 32);
    return n >= 64 ? v : v >> (64 - n);
}

// 2 pi as a single-precision constant; the detector's angles are derived from it.
inline constexpr double kSinglePrecisionTwoPi = static_cast<double>(6.2831855f);

// Transform size for F frames: N = F for a power of two F >= 2, else the next power of two above F
// (N = 1 for F = 0, N = 2 for F = 1). log2n = log2 N.
struct TransformSize {
    uint64_t n = 1;
    int log2n = 0;
};
TransformSize TransformSizeFor(uint64_t frames);

// Twiddle factors of the last stage, (cos jθ, sin jθ) with θ = -(2π/N), stored at bit-reversed
// positions: entry b serves block b of every stage (see ForwardTransform). N/2 entries.
void FillTwiddles(Complex* twiddles, int log2n);

// The radix-2 decimation-in-time forward transform of N = 2^log2n points, in place.
// Input in natural order, output at bit-reversed positions: y[ReverseBits(i, log2n)] is line i.
// Every butterfly computes the same operations on the same values as the textbook loop over
// bit-reversed input (stage by stage, j outer, k inner); only the order of independent
// butterflies and the storage positions differ, so the results are bit for bit the same.
void ForwardTransform(Complex* y, const Complex* twiddles, int log2n);
