// Loops through the conversion: a loop keeps its length in frames scaled by the rate, so a single-cycle
// loop keeps its pitch, and its end stays on the audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ConvertFixture.h"

namespace {

// One second of a 24-bit mono file at 96 kHz with a loop of `length` frames from frame 1000.
std::vector<uint8_t> Looped(uint32_t length) {
    kestrova::test::WavLayout layout;
    layout.sampleRate = 96000;
    layout.bitsPerSample = 24;
    for (int i = 0; i < 96000; ++i) {
        const int v = int(std::lround(2000000.0 * std::sin(i * 0.05)));
        layout.data.push_back(uint8_t(v));
        layout.data.push_back(uint8_t(v >> 8));
        layout.data.push_back(uint8_t(v >> 16));
    }
    layout.withSmpl = true;
    layout.loopCount = 1;
    layout.loopStart = 1000;
    layout.loopEnd = 1000 + length - 1; // the loop's last frame
    return kestrova::test::BuildWav(layout);
}

TEST_F(ConvertFixture, ALoopKeepsItsLengthThroughEveryRate) {
    const uint32_t lengths[] = {1, 2, 4, 100, 10000};
    for (const uint32_t length : lengths) {
        const std::string path = dir.File("loop" + std::to_string(length) + ".wav");
        kestrova::test::WriteFile(path, Looped(length));
        // 0: the automatic choice, which sends 96 kHz at 48 kHz.
        for (const uint32_t target : {0u, 2000u, 8000u, 11025u, 22050u, 32000u, 44100u, 48000u}) {
            SCOPED_TRACE(std::to_string(length) + " frames to " + std::to_string(target));
            settings.m_nTargetRate = target;
            converter.SetSettings(settings);
            list.OnEraseAll();
            const SampleEntry* e = Add(path);
            ASSERT_NE(e, nullptr);
            const uint32_t rate = target ? target : 48000u;
            ASSERT_EQ(e->m_nSampleRate, rate);
            const uint32_t want =
                std::max<uint32_t>(1, uint32_t(std::llround(length * double(rate) / 96000.0)));
            EXPECT_EQ(e->m_nLoopMode, 0);
            EXPECT_EQ(e->m_nLoopEnd - e->m_nLoopStart + 1, want);
            EXPECT_EQ(e->m_nLoopStart, uint32_t(std::llround(1000.0 * rate / 96000.0)));
            EXPECT_LT(e->m_nLoopEnd, e->m_nFrames - 4); // on the audio, not the zero tail
        }
    }
}

} // namespace
