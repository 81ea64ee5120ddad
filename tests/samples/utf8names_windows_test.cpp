/*
 * Creates a file through the wide Windows call, then reaches it through its UTF-8 path with
 * CWaveFile, std::filesystem and OpenUtf8File. The path must also survive conversion to a
 * filesystem path and back byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "TempDir.h"
#include "WavWriter.h"
#include "base/Utf8Path.h"
#include "samples/CWaveFile.h"

using namespace kestrova::test;

namespace {

// "Kästchen ♪.wav": no single ANSI code page holds both letters, so only the wide calls find it.
const char* const kName = "K\xC3\xA4stchen \xE2\x99\xAA.wav";
// Must spell the same name as kName: U+00E4 is C3 A4 in UTF-8, and U+266A is E2 99 AA.
const wchar_t* const kWideName = L"K\u00e4stchen \u266a.wav";

TEST(Utf8NamesTest, AFileNamedInUtf8IsMappedAndOpened) {
    TempDir dir;
    WavLayout layout;
    layout.data = Pcm16(std::vector<int16_t>(64, 100));
    const std::vector<uint8_t> bytes = BuildWav(layout);
    const std::wstring wide = std::filesystem::path(dir.Path()).wstring() + L"\\" + kWideName;
    std::FILE* out = _wfopen(wide.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    const std::string path = dir.Path() + "/" + kName;
    CWaveFile wave;
    ASSERT_EQ(wave.Open(path), 0);
    // 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header precede the audio.
    EXPECT_EQ(wave.m_pCursor - wave.m_pRiff, 44);
    EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(path)));
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(path)), path);
    std::FILE* in = OpenUtf8File(path, "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);
}

} // namespace
