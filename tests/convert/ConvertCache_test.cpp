// The cache: one conversion per unchanged file and settings, a new one when either changes, and a bound.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <filesystem>

#include "ConvertFixture.h"

using kestrova::test::SoundSpec;
using kestrova::test::Tones;

namespace fs = std::filesystem;

namespace {

SoundSpec Wav24(double hz, size_t frames = 20000) {
    SoundSpec spec;
    spec.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    spec.frames = Tones({{hz, 0.5}}, 44100, frames);
    return spec;
}

int Conversions(CSampleConverter& converter, const std::string& path, std::string* sent = nullptr) {
    int calls = 0;
    const ConversionResult result = converter.Prepare(path, nullptr, [&](uint64_t, uint64_t) { ++calls; });
    EXPECT_TRUE(result.m_bConverted) << result.m_strProblem;
    if (sent) *sent = result.m_sample.m_strFile;
    return calls > 0 ? 1 : 0;
}

TEST_F(ConvertFixture, AnUnchangedFileIsConvertedOnce) {
    const std::string path = Make("a.wav", Wav24(440));
    std::string first, second;
    EXPECT_EQ(Conversions(converter, path, &first), 1);
    EXPECT_EQ(Conversions(converter, path, &second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(dir.File("cache")));
    EXPECT_EQ(CacheFiles(".wav"), 1u);
    EXPECT_EQ(CacheFiles(".tmp-"), 0u);

    // Another converter, as in the next run of the program, finds it too.
    CConvertCache again(dir.File("cache"));
    CSampleConverter later(settings, again);
    EXPECT_EQ(Conversions(later, path), 0);
}

TEST_F(ConvertFixture, AChangedFileOrOtherSettingsConvertAgain) {
    const std::string path = Make("a.wav", Wav24(440));
    std::string first, changed, slower;
    EXPECT_EQ(Conversions(converter, path, &first), 1);
    Make("a.wav", Wav24(880, 30000));
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
    EXPECT_EQ(Conversions(converter, path, &changed), 1);
    EXPECT_NE(changed, first);
    EXPECT_EQ(kestrova::test::ReadWave16(changed).samples.size(), 30000u);
    settings.m_nTargetRate = 22050;
    converter.SetSettings(settings);
    EXPECT_EQ(Conversions(converter, path, &slower), 1);
    EXPECT_NE(slower, changed);
    EXPECT_EQ(kestrova::test::ReadWave16(slower).rate, 22050u);
}

TEST_F(ConvertFixture, PastItsLimitTheCacheDropsTheFilesUsedLongestAgo) {
    std::vector<std::string> sent(3);
    for (int i = 0; i < 3; ++i)
        Conversions(converter, Make("f" + std::to_string(i) + ".wav", Wav24(300.0 + i)), &sent[i]);
    const auto now = fs::file_time_type::clock::now();
    // f1 used longest ago, then f0, then f2.
    fs::last_write_time(sent[1], now - std::chrono::hours(3));
    fs::last_write_time(sent[0], now - std::chrono::hours(2));
    fs::last_write_time(sent[2], now - std::chrono::hours(1));
    const uint64_t size = fs::file_size(sent[0]);

    // The converter that made them keeps them all: its list may still send them.
    cache.SetLimit(size);
    cache.Evict();
    EXPECT_EQ(CacheFiles(".wav"), 3u);

    CConvertCache other(dir.File("cache"), 2 * size);
    other.Evict();
    EXPECT_FALSE(fs::exists(sent[1]));
    EXPECT_TRUE(fs::exists(sent[0]));
    EXPECT_TRUE(fs::exists(sent[2]));
}

TEST(ConvertCacheFolder, FollowsXdgCacheHome) {
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old ? old : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CACHE_HOME", "/some/cache", 1);
    EXPECT_EQ(CConvertCache::DefaultFolder(), "/some/cache/Kestrova/converted");
    ::setenv("XDG_CACHE_HOME", "relative", 1); // not absolute: ignored, as the basedir rules say
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(CConvertCache::DefaultFolder(), "/home/someone/.cache/Kestrova/converted");
    ::setenv("HOME", home.c_str(), 1);
    if (old)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

} // namespace
