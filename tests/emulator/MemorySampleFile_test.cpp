// A sample file of the memory folder as a hand or a broken disk may leave it: the chunks are walked as
// every WAV reader walks them, a chunk size that runs past the end is named, and the words are those of
// the data chunk.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "emulator/SampleMemoryFolderFiles.h"

namespace {

std::string Le32Text(uint32_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    return id + Le32Text(uint32_t(body.size())) + body + (pad && body.size() % 2 ? std::string(1, '\0') : "");
}

// fmt of 16-bit PCM with `channels` at 44100 Hz.
std::string Fmt(uint16_t channels) {
    const std::string rate = Le32Text(44100), bytes = Le32Text(44100u * 2 * channels);
    return Chunk("fmt ", std::string{1, 0, char(channels), 0} + rate + bytes +
                             std::string{char(2 * channels), 0, 16, 0});
}

// The words 1, -2, 3, -4 as a data chunk.
const std::string kData =
    Chunk("data", std::string{1, 0, char(0xFE), char(0xFF), 3, 0, char(0xFC), char(0xFF)});

std::string Riff(const std::string& chunks) {
    return "RIFF" + Le32Text(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

} // namespace

TEST(MemorySampleFile, TheChunkWalkFindsTheWordsOrSaysWhatIsWrong) {
    struct Row {
        const char* what;
        std::string bytes;
        uint32_t channels;
        const char* says; // empty: the file reads
        std::vector<int16_t> words;
    };
    const std::vector<int16_t> all{1, -2, 3, -4};
    const Row rows[] = {
        {"plain", Riff(Fmt(1) + kData), 1, "", all},
        {"a list before the audio", Riff(Fmt(1) + Chunk("LIST", "INFOabc") + kData), 1, "", all},
        // A writer that forgot the pad byte after an odd chunk: the walk still finds the data.
        {"an odd chunk without its pad byte", Riff(Fmt(1) + Chunk("junk", "abc", false) + kData), 1, "", all},
        {"stereo keeps whole frames",
         Riff(Fmt(2) + Chunk("data", std::string(10, '\x01'))),
         2,
         "",
         {257, 257, 257, 257}},
        {"a chunk size past the end",
         Riff(Fmt(1) + "junk" + Le32Text(0xFFFFFFF0u) + kData),
         1,
         "has a chunk \"junk\" that runs past the end of the file",
         {}},
        {"a data size past the end",
         Riff(Fmt(1) + "data" + Le32Text(1000) + "abcd"),
         1,
         "has a chunk \"data\" that runs past the end of the file",
         {}},
        {"no format", Riff(kData), 1, "has no fmt chunk before the data", {}},
        // Audio before its format is not taken: the format that follows finds no audio after it.
        {"the audio before its format", Riff(kData + Fmt(1)), 1, "has no data chunk", {}},
        {"no audio", Riff(Fmt(1) + Chunk("LIST", "INFO")), 1, "has no data chunk", {}},
        {"another channel count", Riff(Fmt(2) + kData), 1, "is not 16-bit PCM with 1 channel(s)", {}},
        {"not a WAV file", "RIFX" + Le32Text(4) + "WAVE", 1, "is not a WAV file", {}},
        {"empty", "", 1, "is not a WAV file", {}},
    };
    kestrova::test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = dir.File("sample.wav");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.bytes;
        std::vector<int16_t> words{7};
        std::string why;
        const bool read = ReadMemorySampleFile(path, row.channels, "", words, why);
        uint64_t offset = 0, count = 0;
        std::string checkWhy;
        const bool checked = CheckMemorySampleFile(path, row.channels, "", offset, count, checkWhy);
        EXPECT_EQ(read, checked);
        EXPECT_EQ(why, checkWhy);
        if (*row.says != '\0') {
            EXPECT_FALSE(read);
            EXPECT_EQ(why, row.says);
            EXPECT_TRUE(words.empty());
            continue;
        }
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(words, row.words);
        EXPECT_EQ(count, row.words.size());
        // The words stand where the check says they begin.
        ASSERT_LE(offset + 2 * count, row.bytes.size());
        EXPECT_EQ(row.bytes.substr(size_t(offset) - 8, 4), "data");
    }
}

TEST(MemorySampleFile, TheChecksumCoversTheWholeFile) {
    kestrova::test::TempDir dir;
    const std::string path = dir.File("sample.wav");
    const std::string bytes = Riff(Fmt(1) + kData + Chunk("LIST", "INFOab"));
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string sum = MemoryFileChecksum(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::vector<int16_t> words;
    std::string why;
    ASSERT_TRUE(ReadMemorySampleFile(path, 1, sum, words, why)) << why;
    EXPECT_EQ(words, (std::vector<int16_t>{1, -2, 3, -4}));
    EXPECT_EQ(MemoryFileChecksumOnDisk(path), sum);
    // A byte after the audio changed: the words are as they were, the file is not what the manifest says.
    std::string changed = bytes;
    changed.back() = 'x';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
    EXPECT_FALSE(ReadMemorySampleFile(path, 1, sum, words, why));
    EXPECT_EQ(why, "does not hold what the manifest says (another checksum)");
    EXPECT_TRUE(words.empty());
}
