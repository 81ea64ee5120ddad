// Files that cannot be converted, and a cache that cannot take them: a message, nothing lost, nothing half
// done.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <fstream>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include "ConvertFixture.h"
#include "base/CancelToken.h"

using kestrova::test::SoundFileLayout;
using kestrova::test::Tones;

namespace {

std::string OnlyProblem(CSampleConverter& converter) {
    const std::vector<std::string> problems = converter.TakeProblems();
    EXPECT_EQ(problems.size(), 1u);
    return problems.empty() ? "" : problems.front();
}

SoundFileLayout Flac(size_t frames, int channels = 2) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    sound.channels = channels;
    sound.frames = Tones({{440.0, 0.5}}, 44100, frames, channels);
    return sound;
}

TEST_F(ConvertFixture, FilesThatCannotBeReadSayWhyWithTheirName) {
    const std::string garbage = dir.File("garbage.flac");
    kestrova::test::WriteFile(garbage, std::vector<uint8_t>(300, 0x5A));
    EXPECT_EQ(Add(garbage), nullptr);
    std::string problem = OnlyProblem(converter);
    EXPECT_EQ(problem.rfind(garbage + ": cannot be read: ", 0), 0u) << problem;
    EXPECT_GT(problem.size(), garbage.size() + 20); // libsndfile's own words follow

    // Cut in half: libsndfile stops early or refuses; either way the file is not sent in part.
    const std::string whole = Make("whole.flac", Flac(200000));
    const std::string cut = dir.File("cut.flac");
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
    EXPECT_EQ(Add(cut), nullptr);
    problem = OnlyProblem(converter);
    EXPECT_EQ(problem.rfind(cut + ": ", 0), 0u) << problem;
    EXPECT_EQ(CacheFiles(), 0u) << "nothing of the cut file stays in the cache";

    // A text file with a name that is not audio stays as quiet as before.
    kestrova::test::WriteFile(dir.File("notes.txt"), {'h', 'i'});
    EXPECT_EQ(Add(dir.File("notes.txt")), nullptr);
    EXPECT_TRUE(converter.TakeProblems().empty());
}

TEST_F(ConvertFixture, MoreThanTwoChannelsAreRefusedUnlessMixedDown) {
    const std::string six = Make("six.flac", Flac(100, 6));
    EXPECT_EQ(Add(six), nullptr);
    EXPECT_NE(OnlyProblem(converter).find("6 channels"), std::string::npos);
    // A WAV file of six channels stays in the list as invalid, as it always did.
    SoundFileLayout wav = Flac(100, 6);
    wav.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const SampleEntry* e = Add(Make("six.wav", wav));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_bValid, 0);
    EXPECT_NE(OnlyProblem(converter).find("choose a mix-down"), std::string::npos);
}

TEST_F(ConvertFixture, AnAbsurdRateIsRefused) {
    kestrova::test::WavLayout layout;
    layout.bitsPerSample = 24;
    layout.sampleRate = 700; // libsndfile reads it; no sound file has such a rate
    layout.data.assign(300, 0);
    kestrova::test::WriteFile(dir.File("slow24.wav"), kestrova::test::BuildWav(layout));
    const SampleEntry* e = Add(dir.File("slow24.wav"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_bValid, 0);
    EXPECT_NE(OnlyProblem(converter).find("700 Hz"), std::string::npos);
}

TEST_F(ConvertFixture, ACacheFolderThatCannotBeMadeLeavesTheFileOutWithAMessage) {
    kestrova::test::WriteFile(dir.File("cache"), {'x'}); // a file where the folder should be
    const std::string path = Make("song.flac", Flac(1000));
    EXPECT_EQ(Add(path), nullptr);
    const std::string problem = OnlyProblem(converter);
    EXPECT_NE(problem.find("cache folder " + dir.File("cache")), std::string::npos) << problem;
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// A disk that fills up halfway, made with the file size limit so that it works for root as well.
TEST_F(ConvertFixture, ACacheThatFillsUpLeavesNoHalfFile) {
    const std::string path = Make("song.flac", Flac(100000));
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = rlim_t(64) * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const SampleEntry* e = Add(path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(e, nullptr);
    const std::string problem = OnlyProblem(converter);
    EXPECT_NE(problem.find("free some space or make it writable"), std::string::npos) << problem;
    EXPECT_EQ(CacheFiles(), 0u);
    EXPECT_EQ(std::filesystem::file_size(path) > uintmax_t(64) * 1024, true); // the source is untouched
}

TEST_F(ConvertFixture, ASourceThatChangesDuringTheConversionIsNotKept) {
    const std::string path = Make("growing.flac", Flac(100000));
    bool touched = false;
    const ConversionResult result = converter.Prepare(path, nullptr, [&](uint64_t, uint64_t) {
        if (touched) return;
        touched = true;
        std::ofstream(path, std::ios::app) << "more";
    });
    EXPECT_FALSE(result.m_bConverted);
    EXPECT_NE(result.m_strProblem.find("changed while it was being converted"), std::string::npos);
    EXPECT_EQ(CacheFiles(), 0u);
    EXPECT_EQ(Add(path), nullptr); // the prepared result is what the list gets
}

TEST_F(ConvertFixture, CancelLeavesNothingBehind) {
    const std::string path = Make("long.flac", Flac(100000));
    CancelToken cancel;
    const ConversionResult result =
        converter.Prepare(path, &cancel, [&](uint64_t, uint64_t) { cancel.Cancel(); });
    EXPECT_TRUE(result.m_bCancelled);
    EXPECT_FALSE(result.m_bConverted);
    EXPECT_EQ(CacheFiles(), 0u);
    EXPECT_TRUE(converter.TakeProblems().empty()); // a cancel is no failure to report
}

} // namespace
