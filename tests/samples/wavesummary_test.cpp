/*
 * Checks how 16-bit PCM is reduced to a lowest and a highest sample per column and channel. The
 * earlier tests hand bytes straight to SummariseWave with a channel count and a wanted width; the
 * last one goes through SummariseWaveFile, which takes the channels from a WAV file. Sizes go in
 * as bytes, while the frames counted in the result are groups of one word per channel.
 */
#include "samples/WaveSummary.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "WavWriter.h"

namespace {

using kestrova::test::Pcm16;

TEST(WaveSummaryTest, MonoColumnsHoldTheExtremesOfTheirFrames) {
    // Eight frames into four columns: two frames each.
    const auto pcm = Pcm16({1, -5, 300, 200, -32768, 0, 7, 32767});
    const WaveSummary s = SummariseWave(pcm.data(), pcm.size(), 1, 4);
    ASSERT_EQ(s.frames, 8u);
    ASSERT_EQ(s.columns.size(), 1u);
    const std::vector<WaveColumn> expected = {{-5, 1}, {200, 300}, {-32768, 0}, {7, 32767}};
    EXPECT_EQ(s.columns[0], expected);
    // Column c runs from FirstFrame(c) up to, not including, FirstFrame(c + 1): 2 * 8 / 4 = 4, and
    // the index past the last column gives the frame count, 8.
    EXPECT_EQ(s.FirstFrame(2), 4u);
    EXPECT_EQ(s.FirstFrame(4), 8u);
}

TEST(WaveSummaryTest, StereoKeepsTheChannelsApart) {
    // Left rises, right falls; three frames into one column, then a partial frame that is left out.
    auto pcm = Pcm16({10, -10, 20, -20, 30, -30, 99});
    // 13 bytes stay; at 4 bytes per stereo frame that is 3 whole frames and 1 byte over.
    pcm.pop_back(); // a lone byte of a broken last word
    const WaveSummary s = SummariseWave(pcm.data(), pcm.size(), 2, 1);
    ASSERT_EQ(s.frames, 3u);
    ASSERT_EQ(s.columns.size(), 2u);
    EXPECT_EQ(s.columns[0], (std::vector<WaveColumn>{{10, 30}}));
    EXPECT_EQ(s.columns[1], (std::vector<WaveColumn>{{-30, -10}}));
}

TEST(WaveSummaryTest, UnevenSplitCoversEveryFrameOnce) {
    // 10 frames over 3 columns: 3, 3 and 4 frames; the last frame's peak must land in the last column.
    const auto pcm = Pcm16({0, 0, 0, 0, 0, 0, 0, 0, 0, 500});
    const WaveSummary s = SummariseWave(pcm.data(), pcm.size(), 1, 3);
    ASSERT_EQ(s.Width(), 3);
    EXPECT_EQ(s.columns[0][2], (WaveColumn{0, 500}));
    EXPECT_EQ(s.FirstFrame(1), 3u);
    EXPECT_EQ(s.FirstFrame(2), 6u);
}

TEST(WaveSummaryTest, FewerFramesThanColumnsGiveOneColumnPerFrame) {
    const auto pcm = Pcm16({4, -4, 8});
    // The width is capped at the frame count: 400 becomes 3, so no column is left without a
    // sample.
    const WaveSummary s = SummariseWave(pcm.data(), pcm.size(), 1, 400);
    ASSERT_EQ(s.Width(), 3);
    EXPECT_EQ(s.columns[0], (std::vector<WaveColumn>{{4, 4}, {-4, -4}, {8, 8}}));
}

TEST(WaveSummaryTest, EmptyDataAndZeroWidthGiveNoColumns) {
    const auto pcm = Pcm16({1, 2});
    // No bytes, no width, no data pointer, no channels: each gives an empty summary whose
    // FirstFrame still answers 0.
    for (const WaveSummary& s :
         {SummariseWave(pcm.data(), 0, 1, 100), SummariseWave(pcm.data(), pcm.size(), 1, 0),
          SummariseWave(nullptr, 4, 1, 10), SummariseWave(pcm.data(), pcm.size(), 0, 10)}) {
        EXPECT_EQ(s.Width(), 0);
        EXPECT_EQ(s.FirstFrame(3), 0u);
    }
}

TEST(WaveSummaryTest, FileSummaryReadsTheDataChunkAndRefusesWhatIsNot16Bit) {
    kestrova::test::TempDir dir;
    kestrova::test::WavLayout layout;
    layout.channels = 2;
    layout.data = Pcm16({100, -100, -200, 200});
    kestrova::test::WriteFile(dir.File("s.wav"), kestrova::test::BuildWav(layout));
    WaveSummary s;
    ASSERT_TRUE(SummariseWaveFile(dir.File("s.wav"), 10, s));
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.columns[0], (std::vector<WaveColumn>{{100, 100}, {-200, -200}}));
    EXPECT_EQ(s.columns[1], (std::vector<WaveColumn>{{-100, -100}, {200, 200}}));

    layout.bitsPerSample = 24;
    kestrova::test::WriteFile(dir.File("t.wav"), kestrova::test::BuildWav(layout));
    // s still holds two columns from the good file, so a width of 0 proves that a refused file
    // clears the result.
    EXPECT_FALSE(SummariseWaveFile(dir.File("t.wav"), 10, s));
    EXPECT_EQ(s.Width(), 0);
    EXPECT_FALSE(SummariseWaveFile(dir.File("missing.wav"), 10, s));
}

} // namespace
