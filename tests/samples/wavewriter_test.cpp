// The one WAV writer: the bytes of the file it makes, in memory and streamed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "base/ByteOrder.h"
#include "samples/CSampleList.h"
#include "samples/CWaveFile.h"
#include "samples/WaveWriter.h"

namespace {

// Reads a four-character chunk id. The range is not checked, so at + 4 must not pass the end of b.
std::string Id(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

TEST(WaveWriter, TheFileHoldsAudioPitchLoopAndName) {
    WaveFacts facts;
    facts.m_nRootKey = 60;
    facts.m_dFineCents = 30.0; // raised 30 cents: the sample lies 70 cents above 59
    facts.m_bLoop = true;
    facts.m_loop = LoopPoints{1, 3};
    facts.m_strName = "Piano A4";
    const int16_t words[] = {0x1234, -2, 1};
    const std::vector<uint8_t> b = BuildWave(44100, 1, words, 3, facts);

    EXPECT_EQ(Id(b, 0), "RIFF");
    EXPECT_EQ(GetLe32(b.data() + 4), b.size() - 8);
    EXPECT_EQ(Id(b, 36), "data");
    EXPECT_EQ(GetLe32(b.data() + 40), 6u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.begin() + 50),
              (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 0x01, 0x00}));
    size_t at = 50;
    EXPECT_EQ(Id(b, at), "smpl");
    EXPECT_EQ(GetLe32(b.data() + at + 4), 60u);
    EXPECT_EQ(GetLe32(b.data() + at + 8 + 8), 1000000000u / 44100);
    EXPECT_EQ(GetLe32(b.data() + at + 8 + 12), 59u);
    EXPECT_EQ(GetLe32(b.data() + at + 8 + 16), 3006477107u); // 70 cents, the nearest fraction
    EXPECT_EQ(GetLe32(b.data() + at + 8 + 28), 1u);
    EXPECT_EQ(GetLe32(b.data() + at + 8 + 36 + 8), 1u);
    EXPECT_EQ(GetLe32(b.data() + at + 8 + 36 + 12), 3u);
    at += 8 + 60;
    EXPECT_EQ(Id(b, at), "kroo");
    EXPECT_EQ(b[at + 8], 60);
    at += 12;
    EXPECT_EQ(Id(b, at), "LIST");
    EXPECT_EQ(Id(b, at + 8), "INFO");
    EXPECT_EQ(Id(b, at + 12), "INAM");
    EXPECT_EQ(GetLe32(b.data() + at + 16), 9u);
    EXPECT_EQ(std::string(b.begin() + long(at) + 20, b.begin() + long(at) + 29),
              std::string("Piano A4\0", 9));
    EXPECT_EQ(Id(b, at + 30), "ISFT");
    EXPECT_EQ(at + 8 + GetLe32(b.data() + at + 4), b.size());

    // Kestrova's reader and the list read back what was written.
    kestrova::test::TempDir dir;
    const std::string path = dir.File("w.wav");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    SampleEntry e;
    e.m_strPath = path;
    e.m_strName = "w";
    ASSERT_EQ(CSampleList::ReadWaveInfo(e), 1);
    EXPECT_EQ(e.m_strName, "Piano A4");
    EXPECT_EQ(e.m_nRootKey, 60);
    EXPECT_NEAR(e.m_dFineCents, 30.0, 1e-7);
    EXPECT_EQ(e.m_nLoopStart, 1u);
    EXPECT_EQ(e.m_nLoopEnd, 2u); // one past the last frame is read as the last frame
}

TEST(WaveWriter, StreamedFilesAreTheSameBytes) {
    const struct {
        const char* name;
        uint16_t channels;
        size_t words;
        bool smpl;
        std::string sampleName;
    } rows[] = {{"stereoNamed", 2, 8, true, "Pad"},
                {"monoNoSmpl", 1, 5, false, ""},
                {"oddNameLength", 1, 4, true, "Kick"},
                {"empty", 1, 0, true, "x"}};
    kestrova::test::TempDir dir;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<int16_t> words(r.words);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = int16_t(i * 1000 - 3000);
        WaveFacts facts;
        facts.m_bSmpl = r.smpl;
        facts.m_strName = r.sampleName;
        facts.m_nRootKey = 45;
        facts.m_dFineCents = -12.0;
        const std::string path = dir.File(std::string(r.name) + ".wav");
        CWaveWriter writer;
        ASSERT_TRUE(writer.Open(path, 22050, r.channels));
        const size_t frames = words.size() / r.channels;
        ASSERT_TRUE(writer.Write(words.data(), frames / 2));
        // Write counts frames, but the pointer moves in words: 8 stereo words are 4 frames, so the
        // second half starts at word 4. Five mono words split 2 and 3, and the empty row must
        // accept two writes of nothing.
        ASSERT_TRUE(writer.Write(words.data() + frames / 2 * r.channels, frames - frames / 2));
        ASSERT_TRUE(writer.Finish(facts));
        // The writer is still alive here, so Finish itself must have put the whole file on disk.
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> streamed{std::istreambuf_iterator<char>(file),
                                            std::istreambuf_iterator<char>()};
        EXPECT_EQ(streamed, BuildWave(22050, r.channels, words.data(), words.size(), facts));
    }
    // An exclusive open never goes through an existing file.
    CWaveWriter writer;
    // The loop above left stereoNamed.wav behind, and the last argument asks for the exclusive
    // open.
    EXPECT_FALSE(writer.Open(dir.File("stereoNamed.wav"), 22050, 1, true));
    EXPECT_FALSE(writer.Error().empty());
}

} // namespace
