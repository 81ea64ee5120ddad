// UTF-8 names reach the file system unchanged, and a rename never replaces a file that appeared meanwhile.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "base/DurableFile.h"
#include "base/Utf8Path.h"

namespace {

std::string Read(const std::string& path) {
    std::FILE* f = OpenUtf8File(path, "rb");
    if (f == nullptr) return "<none>";
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    return std::string(buffer, n);
}

bool Write(const std::string& path, const char* mode, const std::string& text) {
    std::FILE* f = OpenUtf8File(path, mode);
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

TEST(Utf8Path, NonAsciiNamesRoundTripThroughThePathAndTheFileSystem) {
    kestrova::test::TempDir dir;
    for (const std::string name :
         {"Caf\xc3\xa9 Kl\xc3\xa4nge", "\xe5\xa3\xb0.wav", "\xf0\x9f\x8e\xb9 piano.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Path() + "/" + name;
        EXPECT_EQ(Utf8FromPath(PathFromUtf8(path)), path);
        ASSERT_TRUE(Write(path, "wb", "abc"));
        EXPECT_EQ(Read(path), "abc");
        // The name as the folder lists it is the name as given.
        bool listed = false;
        for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(dir.Path())))
            listed = listed || Utf8FromPath(entry.path().filename()) == name;
        EXPECT_TRUE(listed);
    }
}

TEST(Utf8Path, ExclusiveOpenNeverWritesThroughAnExistingFile) {
    kestrova::test::TempDir dir;
    const std::string path = dir.Path() + "/\xc3\xa9t\xc3\xa9.wav";
    ASSERT_TRUE(Write(path, "wbx", "first"));
    EXPECT_FALSE(Write(path, "wbx", "second"));
    EXPECT_EQ(Read(path), "first");
}

TEST(DurableFile, RenameWithoutReplacingLeavesAnExistingTargetAlone) {
    kestrova::test::TempDir dir;
    const std::string from = dir.Path() + "/new \xc3\xb1.tmp";
    const std::string to = dir.Path() + "/kept \xc3\xb1.wav";
    ASSERT_TRUE(Write(from, "wb", "new"));
    ASSERT_TRUE(Write(to, "wb", "old"));
    std::string error;
    EXPECT_EQ(RenameWithoutReplacing(from, to, error), RenameOutcome::TargetExists) << error;
    EXPECT_EQ(Read(to), "old");
    EXPECT_EQ(Read(from), "new");

    const std::string free = dir.Path() + "/free \xc3\xb1.wav";
    EXPECT_EQ(RenameWithoutReplacing(from, free, error), RenameOutcome::Done) << error;
    EXPECT_EQ(Read(free), "new");
    EXPECT_EQ(Read(from), "<none>");
    EXPECT_TRUE(FlushFolderToDisk(dir.Path()));

    EXPECT_EQ(RenameWithoutReplacing(dir.Path() + "/missing", dir.Path() + "/x", error),
              RenameOutcome::Failed);
    EXPECT_FALSE(error.empty());
}

} // namespace
