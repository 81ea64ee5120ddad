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

} // namespace
