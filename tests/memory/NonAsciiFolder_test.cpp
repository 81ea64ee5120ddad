// Folders whose names hold letters beyond ASCII. On Windows every such path must reach the file system
// through the wide calls: a narrow call takes the name through the ANSI code page and misses the folder.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "MemoryFixture.h"
#include "base/Utf8Path.h"
#include "emulator/SampleDump.h"
#include "emulator/SampleMemoryFolder.h"
#include "memory/SampleReceive.h"

namespace {

using kestrova::test::Sine;

std::vector<uint8_t> ReadUtf8(const std::string& path) {
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class NonAsciiFolderTest : public MemoryFixture {
  protected:
    // "Échantillons Ünï 音", written out as UTF-8 so that the source's own encoding does not matter.
    const std::string folder = out.Path() + "/\xC3\x89"
                                            "chantillons \xC3\x9Cn\xC3\xAF \xE9\x9F\xB3";

    void SetUp() override {
        // The sampler that drops the four frames Kestrova appends keeps the sent audio as it was.
        MakeBus("A3000+quirk-lose4");
        WavFile mono;
        mono.words = Sine(330, 44100, 1500);
        AddWav("plain.wav", mono);
        SendAll();
        std::error_code ec;
        ASSERT_TRUE(std::filesystem::create_directory(PathFromUtf8(folder), ec)) << ec.message();
    }
};

TEST_F(NonAsciiFolderTest, ReceivesIntoTheFolder) {
    ReceiveOptions options;
    options.folder = folder;
    const ReceiveResult r = ReceiveSamples(Port(), *search, {1}, options, {}, cancel);
    ASSERT_TRUE(r.result.Completed()) << r.result.message;
    ASSERT_EQ(r.received.size(), 1u);
    // Compared as paths: on Windows the file name is joined with a backslash.
    EXPECT_EQ(PathFromUtf8(r.received[0].path), PathFromUtf8(folder) / "001 plain.wav");
    EXPECT_EQ(DataChunk(ReadUtf8(r.received[0].path)), DataChunk(Bytes(dir.File("plain.wav"))));
    // Only the finished file: no temporary one is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(folder))) {
        EXPECT_EQ(Utf8FromPath(entry.path().filename()), "001 plain.wav");
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

// The emulator's dump and its memory folder: written there, read back from there.
TEST_F(NonAsciiFolderTest, DumpsIntoTheFolderAndReadsTheMemoryBack) {
    const std::vector<EmulatedSample> stored = Sampler().StoredSamples();
    ASSERT_EQ(stored.size(), 1u);
    const std::string memory = folder + "/m\xC3\xA9moire";
    std::string error;
    ASSERT_TRUE(SaveSampleMemory(stored, memory, error)) << error;
    EXPECT_FALSE(ReadUtf8(memory + "/manifest.json").empty());

    std::vector<EmulatedSample> loaded;
    ASSERT_TRUE(LoadSampleDump(memory, loaded, error)) << error;
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, stored[0].name);
    EXPECT_EQ(loaded[0].words, stored[0].words);

    // Saved again with nothing in it: the old sample file goes, from the same folder.
    ASSERT_TRUE(SaveSampleMemory({}, memory, error)) << error;
    ASSERT_TRUE(LoadSampleDump(memory, loaded, error)) << error;
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(memory + "/sample-001.wav")));
}

} // namespace
