#include <gtest/gtest.h>

#include "convert/ConversionPlan.h"

namespace {

// A chosen rate of 0 means that none was asked for.
struct RateCase {
    uint32_t source;
    uint32_t chosen;
    uint32_t sent;
};

// Above 48000 Hz, multiples of 44100 go to 44100 (176400 is four times it) and other rates to
// 48000, even 48001. A chosen rate is a ceiling: 96000 drops to 22050, but 16000 is not raised.
TEST(ConversionPlan, TargetRateKeepsUpTo48kHzAndPicksTheFamilyAbove) {
    const RateCase cases[] = {
        {44100, 0, 44100}, {48000, 0, 48000},     {22050, 0, 22050},     {48001, 0, 48000},
        {88200, 0, 44100}, {176400, 0, 44100},    {96000, 0, 48000},     {192000, 0, 48000},
        {50000, 0, 48000}, {96000, 22050, 22050}, {16000, 22050, 16000}, {44100, 44100, 44100},
    };
    for (const RateCase& c : cases)
        EXPECT_EQ(TargetRate(c.source, c.chosen), c.sent) << c.source << " Hz, chosen " << c.chosen;
}

// The layout is filled in by default, so mix-downs know the speakers unless WithoutLayout clears
// it.
SourceFormat Source(uint32_t rate, int channels, uint64_t frames, int bits = 24, bool exact = false) {
    SourceFormat s;
    s.m_strContainer = "WAV";
    s.m_nRate = rate;
    s.m_nChannels = channels;
    s.m_nFrames = frames;
    s.m_nBits = bits;
    s.m_bExactTo16 = exact;
    s.m_layout = FlacOrder(channels);
    return s;
}

SourceFormat WithoutLayout(SourceFormat s) {
    s.m_layout.clear();
    return s;
}

// For a refused case the fields after problemPart are not compared.
struct PlanCase {
    const char* label;
    SourceFormat source;
    ConvertSettings settings;
    bool possible;
    const char* problemPart; // in the problem text when not possible
    uint32_t rate;
    int channels;
    uint64_t frames;
    bool dither;
};

// Dither is expected unless the samples pass unchanged: exact 16 bit at its own rate goes without,
// but resampling or mixing it brings dither in.
TEST(ConversionPlan, DecidesWhatIsMadeAndRefusesWhatCannotBe) {
    const ConvertSettings plain;
    ConvertSettings mono;
    mono.m_eMixDown = MixDown::Mono;
    ConvertSettings stereo;
    stereo.m_eMixDown = MixDown::Stereo;
    ConvertSettings average;
    average.m_eMixDown = MixDown::Average;
    ConvertSettings low;
    low.m_nTargetRate = 22050;
    ConvertSettings absurdTarget;
    absurdTarget.m_nTargetRate = 96000;
    // An odd length rounds up: 96001 frames halve to 48000.5, so 48001. The 4 GiB case is 2^30
    // frames of two channels at 2 bytes, which reaches 4 GiB before any header. A target of 96000
    // is refused although the source has a lower rate.
    const PlanCase cases[] = {
        {"24 bit keeps its rate", Source(44100, 2, 1000), plain, true, "", 44100, 2, 1000, true},
        {"16 bit FLAC is exact", Source(44100, 2, 1000, 16, true), plain, true, "", 44100, 2, 1000, false},
        {"16 bit resampled is dithered", Source(96000, 1, 9600, 16, true), plain, true, "", 48000, 1, 4800,
         true},
        {"96 kHz halves", Source(96000, 2, 96001), plain, true, "", 48000, 2, 48001, true},
        {"chosen rate", Source(44100, 1, 44100), low, true, "", 22050, 1, 22050, true},
        {"six channels refused", Source(48000, 6, 100), plain, false, "6 channels", 0, 0, 0, false},
        {"six channels to mono", Source(48000, 6, 100, 16, true), mono, true, "", 48000, 1, 100, true},
        {"six channels to stereo", Source(48000, 6, 100), stereo, true, "", 48000, 2, 100, true},
        {"no layout, no stereo", WithoutLayout(Source(48000, 6, 100)), stereo, false, "which speaker", 0, 0,
         0, false},
        {"no layout, no mono", WithoutLayout(Source(48000, 6, 100)), mono, false, "every channel alike", 0, 0,
         0, false},
        {"no layout, averaged", WithoutLayout(Source(48000, 6, 100)), average, true, "", 48000, 1, 100, true},
        {"rate 0", Source(0, 2, 100), plain, false, "0 Hz", 0, 0, 0, false},
        {"absurd rate", Source(3000000000u, 2, 100), plain, false, "3000000000 Hz", 0, 0, 0, false},
        {"below the sampler", Source(1500, 1, 100), plain, false, "below the 2000 Hz", 0, 0, 0, false},
        {"over 4 GiB", Source(48000, 2, 1ull << 30), plain, false, "over 4 GiB", 0, 0, 0, false},
        {"no audio", Source(48000, 2, 0), plain, false, "no audio", 0, 0, 0, false},
        {"target out of range", Source(44100, 2, 10), absurdTarget, false, "outside 2000 to 48000", 0, 0, 0,
         false},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ConversionPlan plan = PlanConversion(c.source, c.settings);
        ASSERT_EQ(plan.m_bPossible, c.possible) << plan.m_strProblem;
        if (!c.possible) {
            EXPECT_NE(plan.m_strProblem.find(c.problemPart), std::string::npos) << plan.m_strProblem;
            continue;
        }
        EXPECT_EQ(plan.m_nOutRate, c.rate);
        EXPECT_EQ(plan.m_nOutChannels, c.channels);
        EXPECT_EQ(plan.m_nOutFrames, c.frames);
        EXPECT_EQ(plan.m_bDither, c.dither);
    }
}

} // namespace
