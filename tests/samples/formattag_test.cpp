// The fmt format tag decides whether the audio is PCM the sampler can take as it is.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "WavWriter.h"
#include "samples/CSampleList.h"
#include "samples/CWaveFile.h"

using namespace kestrova::test;

namespace {

// A WAVE_FORMAT_EXTENSIBLE fmt chunk of 40 bytes with the given subformat code and GUID tail.
std::vector<uint8_t> Extensible(uint16_t subformat, bool standardGuid, uint16_t cbSize = 22) {
    WavLayout layout;
    layout.formatTag = 0xFFFE;
    layout.fmtSize = 40;
    layout.data = Pcm16(Sine(440, 44100, 100));
    std::vector<uint8_t> bytes = BuildWav(layout);
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    bytes[36] = uint8_t(cbSize);
    bytes[38] = 16; // valid bits
    bytes[40] = 4;  // channel mask: front centre
    bytes[44] = uint8_t(subformat);
    bytes[45] = uint8_t(subformat >> 8);
    for (int i = 0; i < 14; ++i)
        bytes[46 + size_t(i)] = standardGuid ? tail[i] : uint8_t(i + 1);
    return bytes;
}

std::vector<uint8_t> Tagged(uint16_t tag) {
    WavLayout layout;
    layout.formatTag = tag;
    layout.data = Pcm16(Sine(440, 44100, 100));
    return BuildWav(layout);
}

TEST(FormatTag, OnlyIntegerPcmIsTakenAsItIs) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint16_t tag;
        bool valid;
    } rows[] = {
        {"pcm", Tagged(1), 1, true},
        {"mp3Declaring16Bits", Tagged(0x0055), 0x0055, false},
        {"float", Tagged(3), 3, false},
        {"adpcm", Tagged(2), 2, false},
        {"unknownZero", Tagged(0), 0, false},
        {"extensiblePcm", Extensible(1, true), 1, true},
        {"extensibleFloat", Extensible(3, true), 3, false},
        {"extensibleOtherGuid", Extensible(1, false), 0xFFFE, false},
        {"extensibleWithoutItsFields", Extensible(1, true, 0), 0xFFFE, false},
    };
    TempDir dir;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.File(std::string(r.name) + ".wav");
        WriteFile(path, r.bytes);
        CWaveFile wave;
        ASSERT_EQ(wave.Open(path), 0);
        EXPECT_EQ(wave.FormatTag(), r.tag);
        EXPECT_EQ(wave.IsPcm(), r.valid);
        SampleEntry e;
        e.m_strPath = path;
        ASSERT_EQ(CSampleList::ReadWaveInfo(e), 1);
        EXPECT_EQ(e.m_bValid, r.valid ? 1 : 0);
        EXPECT_EQ(e.m_nFormatTag, r.tag);
        // Audio that is not PCM is never counted as words to send.
        EXPECT_EQ(e.m_nDataWords, r.valid ? 100u + 4u : 0u + 4u);
    }
}

} // namespace
