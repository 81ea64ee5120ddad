// What the conversion does to the sound: dither at the level of the last bit, resampling without alias.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>

#include "ConvertFixture.h"

using kestrova::test::ReadWave16;
using kestrova::test::SoundFileLayout;
using kestrova::test::ToneAmplitude;
using kestrova::test::Tones;

namespace {

TEST_F(ConvertFixture, TwentyFourBitSineTo16BitsHasItsErrorAtDitherLevel) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    sound.rate = 48000;
    // The source as the 24-bit file holds it, so the reference is exact.
    for (double v : Tones({{1000.0, 0.9}}, 48000, 48000))
        sound.frames.push_back(std::round(v * 8388608.0) / 8388608.0);
    const SampleEntry* e = Add(Make("sine24.wav", sound));
    ASSERT_NE(e, nullptr);
    const std::vector<int16_t> out = ReadWave16(e->SendPath()).samples;
    ASSERT_EQ(out.size(), sound.frames.size());
    double signal = 0.0;
    double error = 0.0;
    double errorSum = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double ideal = sound.frames[i] * 32768.0;
        signal += ideal * ideal;
        error += (out[i] - ideal) * (out[i] - ideal);
        errorSum += out[i] - ideal;
    }
    const double ser = 10.0 * std::log10(signal / error);
    EXPECT_GE(ser, 90.0);
    // TPDF of one step peak plus rounding: a quarter step squared per sample, not more, not none.
    EXPECT_NEAR(error / double(out.size()), 0.25, 0.03);
    EXPECT_NEAR(errorSum / double(out.size()), 0.0, 0.02); // no offset
}

TEST_F(ConvertFixture, NinetySixToFortyEightKeepsTheLevelAndFoldsNothingBack) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    sound.rate = 96000;
    // 30 kHz lies above the new Nyquist frequency; any of it that got through would sound at 18 kHz.
    sound.frames = Tones({{1000.0, 0.5}, {30000.0, 0.25}}, 96000, 192000);
    const SampleEntry* e = Add(Make("hi.wav", sound));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->m_nSampleRate, 48000u);
    const std::vector<int16_t> out = ReadWave16(e->SendPath()).samples;
    ASSERT_EQ(out.size(), 96000u);
    // Half a second from the middle, away from the filter's start and end: whole periods of both tones.
    std::vector<double> middle;
    for (size_t i = 36000; i < 60000; ++i)
        middle.push_back(out[i] / 32768.0);
    const double level = ToneAmplitude(middle, 1000.0, 48000.0);
    EXPECT_NEAR(20.0 * std::log10(level / 0.5), 0.0, 0.01);
    const double alias = ToneAmplitude(middle, 18000.0, 48000.0);
    EXPECT_LT(20.0 * std::log10(alias / level), -100.0);
}

// Each file gets dither noise of its own, so two files' errors do not move together; the same file still
// converts to the same bytes.
TEST_F(ConvertFixture, TwoFilesGetDitherOfTheirOwnAndOneFileTheSameEveryTime) {
    std::vector<std::vector<double>> sources;
    std::vector<std::vector<int16_t>> outs;
    for (const double hz : {440.0, 523.25}) {
        SoundFileLayout sound;
        sound.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        sound.rate = 48000;
        for (double v : Tones({{hz, 0.3}}, 48000, 20000))
            sound.frames.push_back(std::round(v * 8388608.0) / 8388608.0);
        const SampleEntry* e = Add(Make("tone" + std::to_string(int(hz)) + ".wav", sound));
        ASSERT_NE(e, nullptr);
        outs.push_back(ReadWave16(e->SendPath()).samples);
        ASSERT_EQ(outs.back().size(), sound.frames.size());
        sources.push_back(sound.frames);
    }
    std::vector<double> a, b;
    for (size_t i = 0; i < outs[0].size(); ++i) {
        a.push_back(outs[0][i] - sources[0][i] * 32768.0);
        b.push_back(outs[1][i] - sources[1][i] * 32768.0);
    }
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    EXPECT_LT(std::fabs(ab / std::sqrt(aa * bb)), 0.05);

    // Converted again from scratch, the first file gives the same samples.
    CConvertCache fresh{dir.File("fresh")};
    CSampleConverter again{settings, fresh};
    const ConversionResult result = again.Prepare(dir.File("tone440.wav"));
    ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
    EXPECT_EQ(ReadWave16(result.m_sample.m_strFile).samples, outs[0]);
}

} // namespace
