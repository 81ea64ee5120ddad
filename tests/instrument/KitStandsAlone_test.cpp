// A saved kit stands on its own: the samples only the cache held (taken out of a bank, converted) are
// written beside the SFZ file, which names them relative to itself, and the kit opens the same once the
// cache folder is gone.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <fstream>
#include <sstream>

#include "FileText.h"
#include "InstrumentFixture.h"
#include "Sf2Writer.h"
#include "SoundFixture.h"
#include "convert/CSampleConverter.h"
#include "instrument/KitSamples.h"
#include "instrument/SfzWriter.h"
#include "samples/CWaveFile.h"

namespace fs = std::filesystem;

namespace {

using kestrova::test::FileText;

struct KitFacts {
    std::string name;
    int root, lo, hi, loopMode, channels;
    double fine;
    uint32_t loopStart, loopEnd, frames;
    bool operator==(const KitFacts&) const = default;
};

std::vector<KitFacts> KitFactsOf(const CSampleList& list) {
    std::vector<KitFacts> out;
    for (const auto& e : list.m_sampleList)
        out.push_back({e.m_strName, e.m_nRootKey, e.m_nLowKey, e.m_nHighKey, e.m_nLoopMode, e.m_nChannels,
                       e.m_dFineCents, e.m_nLoopStart, e.m_nLoopEnd, e.m_nFrames});
    return out;
}

class KitStandsAloneTest : public ::testing::Test, public InstrumentFixture {};

TEST_F(KitStandsAloneTest, APresetSavedAsSfzOpensTheSameAfterTheCacheIsGone) {
    kestrova::test::Sf2Bank bank;
    bank.samples = {{"Kick", {}, 900, 44100, 36, 0, 0, 0, 1, 0, 0},
                    {"Hat(L)", {}, 400, 32000, 42, 0, 0, 0, 4, 0, 0},
                    {"Hat(R)", {}, 400, 32000, 42, 0, 0, 0, 2, 0, 0},
                    {"Pad", {}, 2000, 22050, 60, -7, 100, 1800, 1, 0, 0}};
    kestrova::test::Sf2Zone kick, left, right, pad;
    kick.sample = 0;
    kick.lowKey = kick.highKey = 36;
    left.sample = 1;
    left.lowKey = left.highKey = 42;
    right = left;
    right.sample = 2;
    pad.sample = 3;
    pad.lowKey = 48;
    pad.sampleModes = 1;
    bank.instruments = {{"Kit", {kick, left, right, pad}}};
    bank.presets = {{"Kit", 128, 0, {0}}};
    const std::string bankPath = dir.File("bank.sf2");
    kestrova::test::WriteSf2(bankPath, bank);

    InstrumentOptions options;
    options.m_strPreset = "128:0";
    options.m_strCacheDir = dir.File("cache");
    CSampleList opened;
    ASSERT_TRUE(AddInstrument(opened, bankPath, options).m_problems.empty());
    ASSERT_EQ(opened.m_sampleList.size(), 3u);
    // The Path cell names where a zone came from, not the cache's file.
    EXPECT_EQ(CSampleList::CellTexts(opened.m_sampleList.front()).back(), "bank.sf2 \u203A Kit \u203A Kick");
    fs::create_directories(dir.File("kit"));
    const std::string sfz = dir.File("kit/Drums.sfz");
    std::string error;
    ASSERT_TRUE(SaveSfz(opened.m_sampleList, sfz, error)) << error;
    // Saving again writes the same files, not new ones.
    ASSERT_TRUE(SaveSfz(opened.m_sampleList, sfz, error)) << error;

    const std::string text = FileText(sfz);
    EXPECT_NE(text.find("// Taken from bank bank.sf2, preset 128:0 \"Kit\"\n"), std::string::npos) << text;
    size_t samples = 0;
    for (size_t at = text.find("\nsample="); at != std::string::npos; at = text.find("\nsample=", at + 1)) {
        ++samples;
        EXPECT_EQ(text.compare(at + 8, 14, "Drums_samples/"), 0) << text.substr(at, 60);
    }
    EXPECT_EQ(samples, 3u);
    size_t files = 0;
    for (const auto& f : fs::directory_iterator(dir.File("kit/Drums_samples"))) {
        ++files;
        CWaveFile wave;
        EXPECT_EQ(wave.Open(f.path().string()), 0) << f.path();
        EXPECT_EQ(wave.BitsPerSample(), 16);
    }
    EXPECT_EQ(files, 3u);

    fs::remove_all(dir.File("cache"));
    CSampleList again;
    InstrumentIntake intake = Open(again, sfz);
    EXPECT_TRUE(intake.m_problems.empty()) << (intake.m_problems.empty() ? "" : intake.m_problems[0]);
    EXPECT_EQ(KitFactsOf(again), KitFactsOf(opened));
    // The audio is the bank's: the hat's first frame is its left and right point 0.
    CWaveFile hat;
    ASSERT_EQ(hat.Open(At(again, 1).SendPath()), 0);
    EXPECT_EQ(hat.Channels(), 2);
    EXPECT_EQ(hat.DataSize(), 400u * 4);
    // A kit reopened and saved again keeps naming the bank.
    ASSERT_TRUE(SaveSfz(again.m_sampleList, dir.File("kit/Again.sfz"), error)) << error;
    EXPECT_NE(FileText(dir.File("kit/Again.sfz")).find("// Taken from bank bank.sf2, preset 128:0"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir.File("kit/Again_samples")));
}

// A converted file's source is named relative to the SFZ file, whatever the working folder; its converted
// copy beside the kit serves when both the cache and the source are gone.
TEST_F(KitStandsAloneTest, AConvertedSampleKeepsItsSourceRelativeToTheKit) {
    kestrova::test::SoundFileLayout sound;
    sound.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    sound.rate = 44100;
    sound.frames = kestrova::test::Tones({{440.0, 0.5}}, 44100, 4410);
    fs::create_directories(dir.File("kit"));
    std::string error;
    ASSERT_TRUE(kestrova::test::WriteSound(dir.File("kit/x.flac"), sound, error)) << error;
    CConvertCache cache{dir.File("converted")};
    CSampleConverter converter{ConvertSettings{}, cache};
    CSampleList list;
    list.SetConverter(&converter);
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    list.AddFiles({"kit/x.flac"});
    const bool saved = SaveSfz(list.m_sampleList, "kit/KIT.sfz", error);
    fs::current_path(before);
    ASSERT_TRUE(saved) << error;
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    const std::string text = FileText(dir.File("kit/KIT.sfz"));
    EXPECT_NE(text.find("// kestrova: source=\"x.flac\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nsample=KIT_samples/x "), std::string::npos) << text;

    fs::remove_all(dir.File("converted"));
    for (bool sourceGone : {false, true}) {
        if (sourceGone) fs::remove(dir.File("kit/x.flac"));
        CConvertCache later{dir.File("converted")};
        CSampleConverter laterConverter{ConvertSettings{}, later};
        CSampleList again;
        again.SetConverter(&laterConverter);
        InstrumentIntake intake = Open(again, dir.File("kit/KIT.sfz"));
        EXPECT_TRUE(intake.m_problems.empty()) << sourceGone;
        ASSERT_EQ(again.m_sampleList.size(), 1u) << sourceGone;
        EXPECT_EQ(At(again, 0).m_nFrames, At(list, 0).m_nFrames);
        EXPECT_EQ(At(again, 0).m_bValid, 1);
    }
}

TEST_F(KitStandsAloneTest, OnlyFilesTheCacheMadeAreCopied) {
    const struct {
        const char* path;
        bool cacheMade;
    } cases[] = {{"/c/0123456789abcdef0123456789abcdef.wav", true},
                 {"0123456789abcdef0123456789abcdef.wav", true},
                 {"/c/0123456789ABCDEF0123456789abcdef.wav", false},
                 {"/c/0123456789abcdef0123456789abcde.wav", false},
                 {"/c/0123456789abcdef0123456789abcdef.flac", false},
                 {"/c/kick.wav", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsCacheMadeFile(c.path), c.cacheMade) << c.path;
    EXPECT_EQ(KitSamplesFolder("/a/b/Drums.sfz"), "/a/b/Drums_samples");
}

} // namespace
