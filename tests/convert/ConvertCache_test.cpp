// The cache: one conversion per unchanged file and settings, a new one when either changes, and a bound.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <filesystem>

#include "ConvertFixture.h"

using kestrova::test::SoundFileLayout;
using kestrova::test::Tones;

namespace fs = std::filesystem;

namespace {

SoundFileLayout Wav24(double hz, size_t frames = 20000) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    sound.frames = Tones({{hz, 0.5}}, 44100, frames);
    return sound;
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

// The cache cleared while the program runs: a file converted before is converted again, not handed out gone.
TEST_F(ConvertFixture, AFileGoneFromTheCacheIsConvertedAgain) {
    const std::string path = Make("a.wav", Wav24(440));
    std::string first, again;
    EXPECT_EQ(Conversions(converter, path, &first), 1);
    fs::remove_all(dir.File("cache"));
    EXPECT_EQ(Conversions(converter, path, &again), 1);
    EXPECT_TRUE(fs::is_regular_file(again));
    EXPECT_EQ(kestrova::test::ReadWave16(again).samples.size(), 20000u);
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
    {
        // Made by an earlier run that has ended: nothing holds them any more.
        CConvertCache earlier(dir.File("cache"));
        CSampleConverter converter(settings, earlier);
        for (int i = 0; i < 3; ++i)
            Conversions(converter, Make("f" + std::to_string(i) + ".wav", Wav24(300.0 + i)), &sent[i]);
    }
    const auto now = fs::file_time_type::clock::now();
    // f1 used longest ago, then f0, then f2.
    fs::last_write_time(sent[1], now - std::chrono::hours(3));
    fs::last_write_time(sent[0], now - std::chrono::hours(2));
    fs::last_write_time(sent[2], now - std::chrono::hours(1));
    const uint64_t size = fs::file_size(sent[0]);

    CConvertCache other(dir.File("cache"), 2 * size);
    other.Evict();
    EXPECT_FALSE(fs::exists(sent[1]));
    EXPECT_TRUE(fs::exists(sent[0]));
    EXPECT_TRUE(fs::exists(sent[2]));
}

// Each cache stands for a process: what one has handed out, another's eviction leaves alone (flock locks
// belong to the open file, so two caches in one process exclude each other as two processes do).
TEST_F(ConvertFixture, EvictionSkipsFilesThatAnyProcessStillHasToSend) {
    std::vector<std::string> sent(3);
    for (int i = 0; i < 3; ++i)
        Conversions(converter, Make("f" + std::to_string(i) + ".wav", Wav24(300.0 + i)), &sent[i]);
    const uint64_t size = fs::file_size(sent[0]);
    cache.SetLimit(size);
    cache.Evict();
    EXPECT_EQ(CacheFiles(".wav"), 3u);

    {
        CConvertCache other(dir.File("cache"), size);
        other.Evict();
        EXPECT_EQ(CacheFiles(".wav"), 3u) << "another process removed files this one still sends";
        // A file found in the cache is held by the finder as well.
        std::string found;
        CConvertCache third(dir.File("cache"), 0);
        CSampleConverter later(settings, third);
        EXPECT_EQ(Conversions(later, dir.File("f0.wav"), &found), 0);
        EXPECT_EQ(found, sent[0]);
    }
}

TEST_F(ConvertFixture, AFileHeldByNoOneElseIsEvictedByAnotherProcess) {
    std::string sent;
    {
        CConvertCache holder(dir.File("cache"));
        CSampleConverter converter(settings, holder);
        Conversions(converter, Make("a.wav", Wav24(440)), &sent);
        CConvertCache other(dir.File("cache"), 0);
        other.Evict();
        EXPECT_TRUE(fs::exists(sent));
    }
    CConvertCache other(dir.File("cache"), 0);
    other.Evict();
    EXPECT_FALSE(fs::exists(sent));
}

// A file rewritten with the same size and its modification time set back is a different file.
TEST_F(ConvertFixture, ARewriteThatKeepsSizeAndTimeConvertsAgain) {
    const std::string path = Make("same.wav", Wav24(440));
    std::string first, second;
    EXPECT_EQ(Conversions(converter, path, &first), 1);
    const auto time = fs::last_write_time(path);
    const uint64_t size = fs::file_size(path);
    Make("same.wav", Wav24(880));
    fs::last_write_time(path, time);
    ASSERT_EQ(fs::file_size(path), size);
    EXPECT_EQ(Conversions(converter, path, &second), 1);
    EXPECT_NE(second, first);
    EXPECT_NE(kestrova::test::ReadWave16(second).samples, kestrova::test::ReadWave16(first).samples);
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

namespace {

uint64_t FolderBytes(const std::string& folder) {
    uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        total += entry.file_size();
    return total;
}

// What a killed conversion left behind goes at the next start of any process; what a live one is writing
// stays, and counts against the bound.
TEST_F(ConvertFixture, TemporaryFilesOfKilledConversionsGoAtTheNextStart) {
    std::string error;
    ASSERT_TRUE(cache.Prepare(error)) << error;
    const std::string stale = dir.File("cache") + "/0123456789abcdef0123456789abcdef.tmp-99999-1";
    kestrova::test::WriteFile(stale, std::vector<uint8_t>(1000, 1));
    const std::string live = cache.TempPath("fedcba9876543210fedcba9876543210");
    kestrova::test::WriteFile(live, std::vector<uint8_t>(200000, 2)); // as the writer fills it
    {
        CConvertCache next(dir.File("cache"));
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(live)) << "a conversion still writing it lost its file";
    }
    // The file being written counts: three converted files and it do not fit twice its size.
    std::vector<std::string> sent(3);
    {
        CConvertCache earlier(dir.File("cache"));
        CSampleConverter converter(settings, earlier);
        for (int i = 0; i < 3; ++i)
            Conversions(converter, Make("t" + std::to_string(i) + ".wav", Wav24(300.0 + i)), &sent[i]);
    }
    const uint64_t limit = 200000 + fs::file_size(sent[0]) + 100;
    CConvertCache other(dir.File("cache"), limit);
    other.Evict();
    EXPECT_TRUE(fs::exists(live));
    EXPECT_LE(FolderBytes(dir.File("cache")), limit);
    EXPECT_EQ(CacheFiles(".wav"), 1u);
    cache.Discard(live);
    EXPECT_FALSE(fs::exists(live));
}

} // namespace
