// Reading a sample's audio in blocks gives the bytes that reading it packet by packet gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "transfer/CSampleReader.h"

namespace {

TEST(SampleReaderTest, BlocksGiveTheBytesOfEveryPacketAndTheEndOfTheFileStillCounts) {
    kestrova::test::TempDir dir;
    const std::string path = dir.File("audio.raw");
    constexpr uint64_t kOffset = 44;
    constexpr uint64_t kAudio = (5u << 19) + 7; // two and a half blocks and a few bytes
    std::vector<uint8_t> bytes(kOffset + kAudio);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + (i >> 11));
    kestrova::test::WriteFile(path, bytes);

    CSampleReader direct;
    CSampleReader blocks;
    ASSERT_TRUE(direct.Open(path, kOffset));
    ASSERT_TRUE(blocks.Open(path, kOffset));
    blocks.ReadInBlocks(kAudio);
    // Packets of an odd size from the start to the end, one across each block's edge, and a step back.
    std::vector<std::pair<uint64_t, uint32_t>> reads;
    for (uint64_t at = 0; at < kAudio; at += 4093)
        reads.push_back({at, uint32_t(std::min<uint64_t>(4093, kAudio - at))});
    reads.push_back({(1u << 20) - 10, 20});
    reads.push_back({0, 8});
    reads.push_back({kAudio - 1, 1});
    for (const auto& [at, length] : reads) {
        std::vector<uint8_t> a(length), b(length);
        ASSERT_TRUE(direct.Read(at, a.data(), length)) << at;
        ASSERT_TRUE(blocks.Take(at, b.data(), length)) << at;
        ASSERT_EQ(a, b) << at;
    }
    std::vector<uint8_t> beyond(2);
    EXPECT_FALSE(blocks.Take(kAudio - 1, beyond.data(), 2));

    // A file shorter than the audio it was taken for ends the reading at the block that is missing.
    std::filesystem::resize_file(path, kOffset + (1u << 20) + 100);
    CSampleReader cut;
    ASSERT_TRUE(cut.Open(path, kOffset));
    cut.ReadInBlocks(kAudio);
    std::vector<uint8_t> packet(4096);
    EXPECT_TRUE(cut.Take(0, packet.data(), 4096));
    EXPECT_FALSE(cut.Take(1u << 20, packet.data(), 4096));
}

} // namespace
