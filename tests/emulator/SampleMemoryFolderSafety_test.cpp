// The memory folder's promises beyond a kill: a failed step is a failed save and leaves the folder as
// it was, files it did not write stay as they are, and a listing reads no audio.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "MemoryFolderHelpers.h"
#include "StoredSample.h"
#include "TempDir.h"
#include "emulator/SampleMemoryFolder.h"

namespace {

namespace fs = std::filesystem;
using kestrova::test::Bytes;
using kestrova::test::FileOf;
using kestrova::test::Held;
using kestrova::test::HeldOf;
using kestrova::test::Sample;
using Saved = CSampleMemoryFolder::Saved;

Held Reloaded(const std::string& dir) {
    std::vector<EmulatedSample> loaded;
    std::string error;
    EXPECT_TRUE(LoadSampleDump(dir, loaded, error)) << error;
    return HeldOf(loaded);
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool TemporaryLeft(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tmp") return true;
    return false;
}

// Each write, flush, rename and removal of a save fails in turn (a full disk, an I/O error): the save
// says Failed and the folder holds what it held, or it says the samples were kept and they were.
TEST(SampleMemoryFolderSafety, AFailedStepIsAFailedSaveAndNothingElse) {
    const auto a = Sample(1, "Plain", 900, 3), b = Sample(2, "Loop", 700, -9), c = Sample(3, "Pad", 300, 5);
    auto b2 = b;
    b2.words[3] = 999;
    struct Row {
        const char* what;
        std::vector<EmulatedSample> after;
    };
    const Row rows[] = {{"delete 1", {b}}, {"replace 2 and add 3", {a, b2, c}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bool sawFailed = false, sawUnflushed = false;
        for (int step = 1; step < 100; ++step) {
            SCOPED_TRACE("step " + std::to_string(step) + " fails");
            kestrova::test::TempDir dir;
            std::string error;
            ASSERT_TRUE(SaveSampleMemory({a, b}, dir.Path(), error)) << error;
            CSampleMemoryFolder folder(dir.Path());
            std::vector<EmulatedSample> loaded;
            ASSERT_TRUE(folder.Load(loaded, error)) << error;
            SetMemoryFolderFaultPoint(step, true);
            const Saved saved = folder.Save(row.after, error);
            SetMemoryFolderFaultPoint(0);
            EXPECT_FALSE(TemporaryLeft(dir.Path()));
            if (saved == Saved::Failed) {
                sawFailed = true;
                EXPECT_FALSE(error.empty());
                EXPECT_EQ(Reloaded(dir.Path()), HeldOf({a, b}));
                continue;
            }
            EXPECT_EQ(Reloaded(dir.Path()), HeldOf(row.after));
            if (saved == Saved::KeptUnflushed) {
                sawUnflushed = true;
                EXPECT_NE(error.find("were kept, but the flush"), std::string::npos) << error;
            }
            if (saved == Saved::Kept && error.empty()) break; // past the last step
        }
        EXPECT_TRUE(sawFailed);
        EXPECT_TRUE(sawUnflushed);
    }
}

// The user's own files in the folder (even ones named like ours) are never removed or replaced, a dot
// file of any length is no trouble, and a folder that changes nothing is not written at all.
TEST(SampleMemoryFolderSafety, FilesTheFolderDidNotWriteStay) {
    kestrova::test::TempDir dir;
    const std::vector<std::pair<std::string, std::string>> user = {
        {"sample-001.wav", "RIFF my own take"},
        {"sample-1-0123abcd.wav", "RIFF named like ours"},
        {"notes.txt", "notes"},
        {".x", ""},
        {".ab", "x"},
        {".sample-1-0123abcd.wav", "not a temporary file"},
    };
    for (const auto& [name, text] : user)
        Write(dir.File(name), text);
    std::string error;
    CSampleMemoryFolder fresh(dir.Path());
    std::vector<EmulatedSample> none;
    ASSERT_TRUE(fresh.Load(none, error, CSampleMemoryFolder::Read::Manifest)) << error;
    EXPECT_EQ(fresh.Foreign().size(), 5u); // the one named like ours is told when it is found to be none
    ASSERT_EQ(fresh.Save({}, error), Saved::Kept) << error;
    EXPECT_FALSE(fs::exists(dir.File("manifest.json"))) << "an empty memory that changed wrote a manifest";

    ASSERT_TRUE(SaveSampleMemory({Sample(1, "a", 100, 1), Sample(2, "b", 100, 2)}, dir.Path(), error))
        << error;
    ASSERT_TRUE(SaveSampleMemory({Sample(2, "b", 100, 2), Sample(3, "c", 50, 3)}, dir.Path(), error))
        << error;
    ASSERT_TRUE(SaveSampleMemory({}, dir.Path(), error)) << error;
    for (const auto& [name, text] : user)
        EXPECT_EQ(Bytes(dir.File(name)), std::vector<uint8_t>(text.begin(), text.end())) << name;
}

// Load with Read::Manifest reads no sample file: a changed byte is found when the words are read,
// told by Damaged() from then on, and the sample stays as it is in the next save.
TEST(SampleMemoryFolderSafety, AListingReadsTheManifestAndTheAudioIsCheckedWhenRead) {
    kestrova::test::TempDir dir;
    std::string error;
    const auto a = Sample(1, "Plain", 400, 3), b = Sample(2, "Loop", 300, -9);
    ASSERT_TRUE(SaveSampleMemory({a, b}, dir.Path(), error)) << error;
    const std::string file = dir.File(FileOf(dir.Path(), 2));
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200);
        f.put('\x55');
    }
    const auto damaged = Bytes(file);
    CSampleMemoryFolder folder(dir.Path());
    std::vector<EmulatedSample> loaded;
    ASSERT_TRUE(folder.Load(loaded, error, CSampleMemoryFolder::Read::Manifest)) << error;
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(folder.Damaged().empty());
    for (const auto& s : loaded) {
        EXPECT_TRUE(s.wordsPending);
        EXPECT_TRUE(s.words.empty());
    }
    EXPECT_EQ(loaded[1].Frames(), 300u);
    EmulatedSample first = loaded[0], second = loaded[1];
    ASSERT_TRUE(first.ReadWords(error)) << error;
    EXPECT_EQ(first.words, a.words);
    EXPECT_FALSE(second.ReadWords(error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    ASSERT_EQ(folder.Damaged().size(), 1u);
    EXPECT_NE(folder.Damaged()[0].find("sample 2 \"Loop\""), std::string::npos) << folder.Damaged()[0];
    // Nothing changed: nothing is written, the damaged file stays as it is.
    const auto manifest = Bytes(dir.File("manifest.json"));
    ASSERT_EQ(folder.Save(loaded, error), Saved::Kept) << error;
    EXPECT_EQ(Bytes(dir.File("manifest.json")), manifest);
    // A new sample: one file and the manifest are written, the damaged sample's entry and file stay.
    auto more = loaded;
    more.push_back(Sample(3, "New", 20, 1));
    const size_t filesBefore = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
    ASSERT_EQ(folder.Save(more, error), Saved::Kept) << error;
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator())),
              filesBefore + 1);
    EXPECT_EQ(Bytes(file), damaged);
    EXPECT_EQ(dir.File(FileOf(dir.Path(), 2)), file);
}

} // namespace
