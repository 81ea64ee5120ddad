// Two receives into one folder at once, writing the same "NNN name.wav": each writes its own temporary
// file, neither removes the other's, and a file never takes the name with the other's audio.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "memory/CReceivedWaveFile.h"

namespace {

SmdiSampleHeader Header() {
    SmdiSampleHeader h;
    h.number = 1;
    h.bits = 16;
    h.channels = 1;
    h.periodNs = 22675;
    h.length = 1000;
    h.loopControl = 0; // looped over the whole length: no zero tail held back
    h.loopStart = 0;
    h.loopEnd = 999;
    h.rootKey = 60;
    h.name = "kick";
    return h;
}

// Wire bytes (high byte first) of 1000 words of one value.
std::vector<uint8_t> Wire(uint8_t value) {
    std::vector<uint8_t> bytes(2000);
    for (size_t i = 0; i < bytes.size(); i += 2)
        bytes[i + 1] = value;
    return bytes;
}

// The first audio byte of the file (the low byte of its first word).
int FirstByte(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t data = b.find("data");
    return data == std::string::npos || data + 8 >= b.size() ? -1 : uint8_t(b[data + 8]);
}

TEST(ConcurrentReceive, EachReceiveKeepsItsOwnTemporaryFile) {
    for (bool overwrite : {false, true}) {
        for (bool secondEndsFirst : {false, true}) {
            SCOPED_TRACE(std::string(overwrite ? "--force" : "keeping") +
                         (secondEndsFirst ? ", the second ends first" : ", the first ends first"));
            kestrova::test::TempDir out;
            const std::string path = out.File("001 kick.wav");
            const auto first = Wire(0x11), second = Wire(0x22);
            std::string error;
            CReceivedWaveFile a, b;
            ASSERT_EQ(a.Create(path, Header(), overwrite, error), WaveFileError::None) << error;
            ASSERT_EQ(a.Append(first.data(), 1000, error), WaveFileError::None) << error;
            // The second receive starts while the first one's file is half written.
            ASSERT_EQ(b.Create(path, Header(), overwrite, error), WaveFileError::None) << error;
            ASSERT_EQ(b.Append(second.data(), 1000, error), WaveFileError::None) << error;
            CReceivedWaveFile& early = secondEndsFirst ? b : a;
            CReceivedWaveFile& late = secondEndsFirst ? a : b;
            const auto& earlyData = secondEndsFirst ? second : first;
            const auto& lateData = secondEndsFirst ? first : second;
            ASSERT_EQ(early.Append(earlyData.data() + 1000, 1000, error), WaveFileError::None) << error;
            ASSERT_EQ(early.Commit(error), WaveFileError::None) << error;
            EXPECT_EQ(FirstByte(path), earlyData[1]);
            ASSERT_EQ(late.Append(lateData.data() + 1000, 1000, error), WaveFileError::None) << error;
            const WaveFileError last = late.Commit(error);
            if (overwrite) {
                EXPECT_EQ(last, WaveFileError::None) << error;
                EXPECT_EQ(FirstByte(path), lateData[1]); // its own audio, replacing the other's
            } else {
                EXPECT_EQ(last, WaveFileError::Exists) << error;
                EXPECT_EQ(FirstByte(path), earlyData[1]);
            }
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(out.Path()))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"001 kick.wav"});
        }
    }
}

// A temporary file that a killed receive left is taken over; one whose receive still runs is not.
TEST(ConcurrentReceive, OnlyUnlockedTemporaryFilesAreRemoved) {
    kestrova::test::TempDir out;
    const std::string path = out.File("001 kick.wav");
    const std::string stale = out.File(ReceivedTempName("001 kick.wav", 1));
    std::ofstream(stale, std::ios::binary) << "RIFF left by a killed receive";
    std::string error;
    CReceivedWaveFile live;
    ASSERT_EQ(live.Create(path, Header(), false, error), WaveFileError::None) << error;
    EXPECT_TRUE(std::filesystem::exists(stale)); // taken over: the live receive writes it now
    CReceivedWaveFile other;
    ASSERT_EQ(other.Create(path, Header(), false, error), WaveFileError::None) << error;
    EXPECT_TRUE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(out.File(ReceivedTempName("001 kick.wav", 2))));
    const auto data = Wire(0x33);
    ASSERT_EQ(live.Append(data.data(), 2000, error), WaveFileError::None) << error;
    ASSERT_EQ(live.Commit(error), WaveFileError::None) << error;
    EXPECT_EQ(FirstByte(path), 0x33);
}

} // namespace
