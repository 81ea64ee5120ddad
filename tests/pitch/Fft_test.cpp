/*
 * Checks the Fourier transform and its bit helpers against plain reference forms and small worked
 * tables. ForwardTransform takes its input in natural order and leaves the result in bit-reversed
 * order, so a test reads line i at ReverseLowBits(i, log2n). It needs the twiddles that
 * FillTwiddles has prepared for the same log2n. The main test demands results identical to the
 * last bit to those of a textbook version, so a change in the order of operations or in a constant
 * can break it even if the result is just as accurate.
 */
#include "pitch/Fft.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

TEST(BitLength, CountsSignificantBits) {
    // Zero and negative numbers have length 0. 44100 needs 16 bits because it lies between 32768
    // and 65535; 65536 is the first to need 17.
    const struct {
        int64_t n;
        int bits;
    } cases[] = {{-5, 0}, {0, 0},      {1, 1},      {2, 2},      {3, 2},
                 {4, 3},  {44100, 16}, {65535, 16}, {65536, 17}, {int64_t{1} << 40, 41}};
    for (const auto& c : cases)
        EXPECT_EQ(BitLength(c.n), c.bits) << c.n;
}

TEST(ReverseBits, ReversesTheLowestBits) {
    // With n = 3, 6 is 110 and becomes 011 = 3. Bits above the lowest n are dropped, so 0xFF with
    // n = 4 gives 0xF, and an n of zero or less gives 0.
    const struct {
        int64_t i;
        int n;
        int64_t result;
    } cases[] = {{1, 3, 4},      {6, 3, 3}, {5, 3, 5},  {1, 16, 32768},
                 {0xFF, 4, 0xF}, {7, 0, 0}, {7, -2, 0}, {0b1101, 5, 0b10110}};
    for (const auto& c : cases)
        EXPECT_EQ(ReverseBits(c.i, c.n), c.result) << c.i << " " << c.n;
}

TEST(ReverseBits, FastFormAgrees) {
    std::mt19937_64 rng(7);
    for (int n = 0; n <= 40; ++n) {
        for (int k = 0; k < 200; ++k) {
            // Leaves a random value of at most n bits. The case n = 0 is split off because
            // shifting a 64-bit value by 64 is undefined.
            const uint64_t i = n == 0 ? 0 : rng() >> (64 - n);
            ASSERT_EQ(ReverseLowBits(i, n), static_cast<uint64_t>(ReverseBits(static_cast<int64_t>(i), n)));
        }
    }
}

TEST(TransformSizeFor, PowersOfTwoStayOthersRoundUp) {
    const struct {
        // No frames still give a transform of one point, but one frame gives two points, not one.
        // From 2 on, a power of two stays as it is and 44100 rises to 65536.
        uint64_t frames, n;
        int log2n;
    } cases[] = {{0, 1, 0},
                 {1, 2, 1},
                 {2, 2, 1},
                 {3, 4, 2},
                 {4, 4, 2},
                 {5, 8, 3},
                 {32768, 32768, 15},
                 {44100, 65536, 16},
                 {65536, 65536, 16},
                 {65537, 131072, 17},
                 {uint64_t{1} << 32, uint64_t{1} << 32, 32}};
    for (const auto& c : cases) {
        const TransformSize s = TransformSizeFor(c.frames);
        EXPECT_EQ(s.n, c.n) << c.frames;
        EXPECT_EQ(s.log2n, c.log2n) << c.frames;
    }
}

// The transform as written out: bit-reversed input, stage by stage, j outer and k inner,
// the twiddle recomputed for every j.
void TextbookTransform(std::vector<Complex>& x, int log2n) {
    const size_t n = x.size();
    for (int s = 0; s < log2n; ++s) {
        const size_t half = size_t{1} << s, span = 2 * half;
        // Uses the library's own shortened constant; std::numbers::pi would give other twiddles
        // and the bit comparison would fail.
        const double theta = -(kSinglePrecisionTwoPi / static_cast<double>(span));
        for (size_t j = 0; j < half; ++j) {
            const Complex w = ComplexExp({0.0, static_cast<double>(j) * theta});
            for (size_t k = j; k < n; k += span) {
                // Both values are taken before either is stored, since x[k] is overwritten first
                // and the second result still needs its old content.
                const Complex u = x[k];
                const Complex t = w * x[k + half];
                x[k] = u + t;
                x[k + half] = u - t;
            }
        }
    }
}

TEST(ForwardTransform, BitForBitTheTextbookTransform) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    // Up to 2^15 points: past the size where blocks are finished chunk by chunk.
    for (int log2n = 0; log2n <= 15; ++log2n) {
        const size_t n = size_t{1} << log2n;
        std::vector<Complex> textbook(n), ours(n);
        for (size_t i = 0; i < n; ++i) {
            // Every third value is halved, which brings in fractions such as 0.5 besides whole
            // numbers.
            const double v = sample(rng) / (i % 3 == 0 ? 2.0 : 1.0);
            // The textbook form wants reversed input and gives natural output, the other way round
            // from ForwardTransform. Both get the same values, only placed differently.
            textbook[static_cast<size_t>(ReverseBits(static_cast<int64_t>(i), log2n))] = {v, 0.0};
            ours[i] = {v, 0.0};
        }
        TextbookTransform(textbook, log2n);
        // For log2n = 0, n / 2 is 0; the extra element keeps the vector from being empty.
        std::vector<Complex> twiddles(n / 2 + 1);
        FillTwiddles(twiddles.data(), log2n);
        ForwardTransform(ours.data(), twiddles.data(), log2n);
        // Counted rather than asserted one by one, so a failure gives one message per size instead
        // of thousands.
        size_t mismatches = 0;
        for (size_t i = 0; i < n; ++i) {
            const Complex& a = textbook[i];
            const Complex& b = ours[ReverseLowBits(i, log2n)];
            // Bit for bit: the same signs of zero and the same NaNs.
            if (std::bit_cast<uint64_t>(a.re) != std::bit_cast<uint64_t>(b.re) ||
                std::bit_cast<uint64_t>(a.im) != std::bit_cast<uint64_t>(b.im))
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u) << "N = " << n;
    }
}

TEST(ForwardTransform, FindsTheLineOfAComplexExponential) {
    // 2π is slightly short, so the line is not exact, but it is by far the strongest.
    const int log2n = 10;
    const size_t n = size_t{1} << log2n;
    std::vector<Complex> y(n), twiddles(n / 2);
    for (size_t i = 0; i < n; ++i)
        y[i] = ComplexExp({0.0, 2.0 * std::numbers::pi * 37.0 * static_cast<double>(i) / n});
    FillTwiddles(twiddles.data(), log2n);
    ForwardTransform(y.data(), twiddles.data(), log2n);
    // 37 is 0000100101 in ten bits, reversed 1010010000, so the line is found at index 656. All
    // 1024 terms add up in phase there, which gives a height of n.
    const Complex line = y[ReverseLowBits(37, log2n)];
    EXPECT_NEAR(line.re, static_cast<double>(n), 1e-3);
    EXPECT_NEAR(line.im, 0.0, 1e-3);
}

} // namespace
