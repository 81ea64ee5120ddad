// The whole-file hash the cache uses where the file system keeps no change time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "convert/ConvertCache.h"
#include "convert/FileChangeTime.h"
#include "convert/StreamHash.h"

namespace {

uint64_t HashOf(const std::string& text) {
    CStreamHash h;
    h.Add(text.data(), text.size());
    return h.Value();
}

TEST(StreamHash, IsXxh64WhateverThePieces) {
    EXPECT_EQ(HashOf(""), 0xEF46DB3751D8E999ull);
    EXPECT_EQ(HashOf("a"), 0xD24EC4F1A98C6E5Bull);
    EXPECT_EQ(HashOf("abc"), 0x44BC2CF5AD770999ull);
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += char('a' + (i * 7) % 26);
    const uint64_t whole = HashOf(text);
    for (const size_t piece : {1u, 3u, 31u, 32u, 33u, 100u}) {
        CStreamHash h;
        for (size_t at = 0; at < text.size(); at += piece)
            h.Add(text.data() + at, std::min(piece, text.size() - at));
        EXPECT_EQ(h.Value(), whole) << piece;
    }
    text[500] ^= 1;
    EXPECT_NE(HashOf(text), whole);
}

// A change in the middle of a file, past the first and before the last 64 KiB: only the whole hash sees it.
TEST(StreamHash, TheWholeFileHashSeesAChangeInTheMiddle) {
    kestrova::test::TempDir dir;
    const std::string path = dir.File("a.bin");
    std::vector<uint8_t> bytes(size_t(1) << 20, 0x11);
    kestrova::test::WriteFile(path, bytes);
    uint64_t partBefore = 0, wholeBefore = 0, partAfter = 0, wholeAfter = 0;
    ASSERT_TRUE(CConvertCache::ContentHash(path, partBefore));
    ASSERT_TRUE(CConvertCache::ContentHash(path, wholeBefore, true));
    bytes[bytes.size() / 2] = 0x12;
    kestrova::test::WriteFile(path, bytes);
    ASSERT_TRUE(CConvertCache::ContentHash(path, partAfter));
    ASSERT_TRUE(CConvertCache::ContentHash(path, wholeAfter, true));
    EXPECT_EQ(partAfter, partBefore);
    EXPECT_NE(wholeAfter, wholeBefore);
    // The test's own folder is no FAT volume.
    EXPECT_TRUE(FileSystemKeepsChangeTime(path));
}

} // namespace
