#include <gtest/gtest.h>

#include <cstring>

#include "TempDir.h"
#include "WavWriter.h"
#include "samples/CWaveFile.h"

using namespace kestrova::test;

namespace {

class WaveFileTest : public ::testing::Test {
protected:
    uint8_t OpenBytes(const std::vector<uint8_t>& bytes) {
        std::string path = dir.File("t" + std::to_string(++count) + ".wav");
        WriteFile(path, bytes);
        return wave.Open(path);
    }
    long Offset(const uint8_t* p) const { return static_cast<long>(p - wave.m_pRiff); }

    TempDir dir;
    CWaveFile wave;
    int count = 0;
};

WavSpec Stereo16(uint32_t frames) {
    WavSpec s;
    s.channels = 2;
    s.data = Pcm16(std::vector<int16_t>(frames * 2, 7));
    return s;
}

TEST_F(WaveFileTest, CanonicalHeaderHasDataAt36) {
    ASSERT_EQ(OpenBytes(BuildWav(Stereo16(10))), 0);
    EXPECT_EQ(Offset(wave.m_pFmt), 12);
    EXPECT_EQ(Offset(wave.m_pData), 36);
    EXPECT_EQ(Offset(wave.m_pCursor), 44);
    EXPECT_EQ(wave.Channels(), 2);
    EXPECT_EQ(wave.SampleRate(), 44100u);
    EXPECT_EQ(wave.BitsPerSample(), 16);
    EXPECT_EQ(wave.DataSize(), 40u);
    EXPECT_TRUE(wave.FoundByChunkWalk());
    // No smpl chunk: the preset records.
    EXPECT_EQ(wave.m_smpl.id, 0x6C706D73u);
    EXPECT_EQ(wave.m_smpl.midiUnityNote, 0u);
    EXPECT_EQ(wave.m_loop.type, 0u);
    EXPECT_EQ(wave.m_loop.end, 0u);
}

} // namespace
