#include "pitch/Fft.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTROVA_FFT_SSE2 1
#endif

Complex ComplexExp(Complex z) {
    const double e = std::exp(z.re);
    return {e * std::cos(z.im), e * std::sin(z.im)};
}

int BitLength(int64_t n) {
    int count = 0;
    while (n > 0) {
        ++count;
        n >>= 1;
    }
    return count;
}

int64_t ReverseBits(int64_t i, int n) {
    uint64_t bits = static_cast<uint64_t>(i);
    uint64_t result = 0;
    for (int k = 0; k < n; ++k) {
        result = (result << 1) | (bits & 1u);
        bits >>= 1;
    }
    return static_cast<int64_t>(result);
}

TransformSize TransformSizeFor(uint64_t frames) {
    if (frames >= 2 && (frames & (frames - 1)) == 0) {
        return {frames, BitLength(static_cast<int64_t>(frames)) - 1};
    }
    const int log2n = BitLength(static_cast<int64_t>(frames));
    return {uint64_t{1} << log2n, log2n};
}

namespace {

// Blocks of this many points are finished through all later stages while they sit in the cache.
constexpr int kChunkLog2 = 12;

#ifdef KESTROVA_FFT_SSE2
struct Twiddle {
    __m128d re; // (w.re, w.re)
    __m128d im; // (w.im, w.im)
};

inline Twiddle Splat(const Complex& w) {
    return {_mm_set1_pd(w.re), _mm_set1_pd(w.im)};
}

// w * x as (ac - bd, ad + bc); x + (-y) is x - y exactly.
inline __m128d Mul(const Twiddle& w, __m128d x) {
    const __m128d negLow = _mm_set_pd(0.0, -0.0);
    const __m128d ac_ad = _mm_mul_pd(w.re, x);
    const __m128d bd_bc = _mm_mul_pd(w.im, _mm_shuffle_pd(x, x, 1));
    return _mm_add_pd(ac_ad, _mm_xor_pd(bd_bc, negLow));
}

inline __m128d Load(const Complex* p) {
    return _mm_loadu_pd(&p->re);
}
inline void Store(Complex* p, __m128d v) {
    _mm_storeu_pd(&p->re, v);
}

// One stage on one block: pairs (k, k + dist) with one twiddle.
inline void Butterflies(Complex* y, size_t dist, const Complex& wc) {
    const Twiddle w = Splat(wc);
    for (size_t m = 0; m < dist; ++m) {
        const __m128d u = Load(y + m);
        const __m128d t = Mul(w, Load(y + m + dist));
        Store(y + m, _mm_add_pd(u, t));
        Store(y + m + dist, _mm_sub_pd(u, t));
    }
}

// Two stages on one block of 4q points, each point loaded and stored once.
inline void Butterflies2(Complex* y, size_t q, const Complex& w1c, const Complex& w2c, const Complex& w3c) {
    const Twiddle w1 = Splat(w1c), w2 = Splat(w2c), w3 = Splat(w3c);
    for (size_t m = 0; m < q; ++m) {
        const __m128d a0 = Load(y + m), a1 = Load(y + m + q);
        const __m128d t2 = Mul(w1, Load(y + m + 2 * q)), t3 = Mul(w1, Load(y + m + 3 * q));
        const __m128d b0 = _mm_add_pd(a0, t2), b2 = _mm_sub_pd(a0, t2);
        const __m128d b1 = _mm_add_pd(a1, t3), b3 = _mm_sub_pd(a1, t3);
        const __m128d u1 = Mul(w2, b1), u3 = Mul(w3, b3);
        Store(y + m, _mm_add_pd(b0, u1));
        Store(y + m + q, _mm_sub_pd(b0, u1));
        Store(y + m + 2 * q, _mm_add_pd(b2, u3));
        Store(y + m + 3 * q, _mm_sub_pd(b2, u3));
    }
}
#else
inline void Butterflies(Complex* y, size_t dist, const Complex& w) {
    for (size_t m = 0; m < dist; ++m) {
        const Complex u = y[m];
        const Complex t = w * y[m + dist];
        y[m] = u + t;
        y[m + dist] = u - t;
    }
}

inline void Butterflies2(Complex* y, size_t q, const Complex& w1, const Complex& w2, const Complex& w3) {
    for (size_t m = 0; m < q; ++m) {
        const Complex a0 = y[m], a1 = y[m + q];
        const Complex t2 = w1 * y[m + 2 * q], t3 = w1 * y[m + 3 * q];
        const Complex b0 = a0 + t2, b2 = a0 - t2, b1 = a1 + t3, b3 = a1 - t3;
        const Complex u1 = w2 * b1, u3 = w3 * b3;
        y[m] = b0 + u1;
        y[m + q] = b0 - u1;
        y[m + 2 * q] = b2 + u3;
        y[m + 3 * q] = b2 - u3;
    }
}
#endif

// Stage s over the points [lo, hi), lo and hi multiples of the stage's block size N >> s.
void Stage(Complex* y, const Complex* tw, int log2n, int s, size_t lo, size_t hi) {
    const size_t block = size_t{1} << (log2n - s);
    for (size_t b = lo / block, base = lo; base < hi; ++b, base += block) {
        Butterflies(y + base, block / 2, tw[b]);
    }
}

// Stages s and s + 1 together over [lo, hi).
void StagePair(Complex* y, const Complex* tw, int log2n, int s, size_t lo, size_t hi) {
    const size_t block = size_t{1} << (log2n - s);
    for (size_t b = lo / block, base = lo; base < hi; ++b, base += block) {
        Butterflies2(y + base, block / 4, tw[b], tw[2 * b], tw[2 * b + 1]);
    }
}

// Stages [s, log2n) over [lo, hi).
void Stages(Complex* y, const Complex* tw, int log2n, int s, size_t lo, size_t hi) {
    for (; s + 1 < log2n; s += 2)
        StagePair(y, tw, log2n, s, lo, hi);
    if (s < log2n) Stage(y, tw, log2n, s, lo, hi);
}

} // namespace

void FillTwiddles(Complex* twiddles, int log2n) {
    if (log2n <= 0) return;
    const size_t half = size_t{1} << (log2n - 1);
    // θ of the last stage; every earlier stage's angle j·θ_s is the same double (θ_s = 2^k θ exactly).
    const double theta = -(kSinglePrecisionTwoPi / static_cast<double>(half * 2));
    const int bits = log2n - 1;
    for (size_t b = 0; b < half; ++b) {
        const uint64_t j = ReverseLowBits(b, bits);
        const double angle = static_cast<double>(j) * theta;
        // e^0 is exactly 1, so ComplexExp((0, angle)) is (cos, sin) of the angle.
        twiddles[b] = {std::cos(angle), std::sin(angle)};
    }
}

void ForwardTransform(Complex* y, const Complex* twiddles, int log2n) {
    if (log2n <= 0) return;
    const size_t n = size_t{1} << log2n;
    const int chunkLog2 = std::min(log2n, kChunkLog2);
    // Stages whose blocks are larger than a chunk pass over the whole array, two at a time.
    int s = 0;
    while (log2n - s > chunkLog2) {
        if (log2n - (s + 1) > chunkLog2) {
            StagePair(y, twiddles, log2n, s, 0, n);
            s += 2;
        } else {
            Stage(y, twiddles, log2n, s, 0, n);
            s += 1;
        }
    }
    // The rest works inside one chunk at a time.
    const size_t chunk = size_t{1} << chunkLog2;
    for (size_t lo = 0; lo < n; lo += chunk)
        Stages(y, twiddles, log2n, s, lo, lo + chunk);
}
