// SFZ files read into the list: headers and their inheritance, defines, includes, comments, note names,
// loops, velocity layers and the problems a file can have.
#include <gtest/gtest.h>

#include "InstrumentFixture.h"
#include "instrument/SfzReader.h"
#include "instrument/SfzRegionReader.h"
#include "instrument/VelocityLayers.h"

namespace {

// Apart from the table of key names, the tests write small WAV files and an SFZ text into the
// fixture's folder, open the text into a CSampleList, and compare two results: the entries in the
// list and the problems and notes in the returned InstrumentIntake. The WAV files have to exist
// before Open, since a region whose sample cannot be found gives a problem and no entry. Message
// checks look for a part of a line, so the wording around that part may change without breaking
// them.
class SfzReaderTest : public ::testing::Test, public InstrumentFixture {};

// A line matches when the text occurs anywhere in it; an empty list gives false. Callers print
// Joined beside it, so a failure shows the messages that were really there.
bool Says(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A sharp or flat moves the letter's key by one even across a white key: e#4 is 64 + 1 = 65 and
// bb3 is 59 - 1 = 58. Octaves start at c-1 = 0, so g9 is 10 * 12 + 7 = 127, the highest key. The
// last text ends in the letter O, not a zero, so a number with anything behind it must be refused.
TEST(SfzKeyTest, NumbersAndNoteNamesWithC4AsSixty) {
    const struct {
        const char* text;
        bool ok;
        int key;
    } cases[] = {{"60", true, 60}, {"c4", true, 60},  {"C4", true, 60},  {"c#4", true, 61}, {"db4", true, 61},
                 {"b3", true, 59}, {"bb3", true, 58}, {"c-1", true, 0},  {"g9", true, 127}, {"e#4", true, 65},
                 {"h4", false, 0}, {"c", false, 0},   {"c#x", false, 0}, {"", false, 0},    {"6O", false, 0}};
    for (const auto& c : cases) {
        int key = -99;
        EXPECT_EQ(ParseSfzKey(c.text, key), c.ok) << c.text;
        // The key is compared only after a successful parse; what a refused text leaves in it is
        // not laid down here.
        if (c.ok) {
            EXPECT_EQ(key, c.key) << c.text;
        }
    }
}

TEST_F(SfzReaderTest, EveryConstructBecomesTheEntriesItDescribes) {
    Wav("samples/a.wav");
    Wav("samples/b.wav");
    Wav("samples/c.wav", 2000);
    Wav("samples/d.wav", 1000, 2, true);
    Text("parts/more.sfz", "<region> sample=d.wav key=72 // from the included file\n");
    const std::string sfz = Text("kit.sfz", R"(// a line comment
/* a block comment
   over two lines <region> sample=nothing.wav */
#define $ROOT 60
#define $ROOTS 99
<control> default_path=samples/
<global> loop_mode=no_loop ampeg_release=0.5
<group> hikey=64 tune=-12
<region> sample=a.wav key=$ROOT region_label=Alpha
<region> sample=b.wav lokey=c#4 hikey=e4
 pitch_keycenter=d4 tune=150 transpose=1
<group> lokey=65
<region> sample=c.wav hikey=127 pitch_keycenter=eb5 loop_mode=loop_continuous loop_start=10 loop_end=99
#include "parts/more.sfz"
<region> sample=d.wav key=80 loop_mode=loop_sustain
)");
    CSampleList list;
    InstrumentIntake intake = Open(list, sfz);
    EXPECT_TRUE(intake.m_problems.empty()) << Joined(intake.m_problems);
    ASSERT_EQ(list.m_sampleList.size(), 5u);
    const struct {
        const char* name;
        int root;
        double fine;
        int lo, hi;
        int loopMode;
        uint32_t loopStart, loopEnd;
    } want[] = {
        {"Alpha", 60, -12.0, 60, 60, 1, 0, 1000}, // no loop: the whole sample
        {"b", 60, 50.0, 61, 64, 1, 0, 1000},      // d4 less one transposed and one tuned semitone
        {"c", 75, 0.0, 65, 127, 0, 10, 99},       // loop_end names the loop's last frame
        {"d", 72, 0.0, 72, 72, 1, 0, 1000},       // key= beats the group's lokey; <global> says no_loop
        {"d", 80, 0.0, 80, 80, 0, 100, 900},      // loop_sustain keeps the file's own loop points
    };
    for (size_t i = 0; i < 5; ++i) {
        const SampleEntry& e = At(list, i);
        EXPECT_EQ(e.m_nNumber, int(i) + 1);
        EXPECT_EQ(e.m_strName, want[i].name) << i;
        EXPECT_EQ(e.m_nRootKey, want[i].root) << i;
        EXPECT_DOUBLE_EQ(e.m_dFineCents, want[i].fine) << i;
        EXPECT_EQ(e.m_nLowKey, want[i].lo) << i;
        EXPECT_EQ(e.m_nHighKey, want[i].hi) << i;
        EXPECT_EQ(e.m_nLoopMode, want[i].loopMode) << i;
        EXPECT_EQ(e.m_nLoopStart, want[i].loopStart) << i;
        EXPECT_EQ(e.m_nLoopEnd, want[i].loopEnd) << i;
    }
    EXPECT_EQ(At(list, 0).m_strPath, dir.File("samples/a.wav"));
    EXPECT_EQ(At(list, 4).m_nChannels, 2);
    EXPECT_EQ(At(list, 4).m_nPadWords, 8); // a loop short of the end keeps the zero tail
    EXPECT_EQ(At(list, 0).m_nFineSteps, -10);
    ASSERT_EQ(intake.m_notes.size(), 1u) << Joined(intake.m_notes);
    EXPECT_NE(intake.m_notes[0].find("kit.sfz: ignored: ampeg_release on 5 regions"), std::string::npos)
        << intake.m_notes[0];
}

TEST_F(SfzReaderTest, EachProblemSaysWhatAndWhereAndTheRestStillOpens) {
    Wav("a.wav");
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"<region sample=a.wav\n", "kit.sfz:2: a header is not closed with '>'"},
        {"<region> lokey=70 hikey=60 sample=a.wav\n",
         "kit.sfz:2: the key range 70 to 60 is the other way round"},
        {"<region> sample=missing.wav\n", "kit.sfz:2: the sample "},
        {"<region> lokey=zz sample=a.wav\n", "kit.sfz:2: lokey=zz is no key from 0 to 127"},
        {"<region> sample=a.wav\nbogus\n", "kit.sfz:3: \"bogus\" is no opcode"},
        {"#pragma once\n", "kit.sfz:2: \"#pragma\" is no directive"},
        {"#include \"../../outside.sfz\"\n", "kit.sfz:2: #include \"../../outside.sfz\" lies outside"},
        {"#include \"kit.sfz\"\n", "includes itself"},
        {"#include \"none.sfz\"\n", "kit.sfz:2: #include \"none.sfz\": cannot be read"},
        {"<region> key=60\n", "kit.sfz:2: the region has no sample="},
        {"<region> sample=*sine\n", "kit.sfz:2: sample=*sine is a generated sound"},
        {"<region> sample=a.wav loop_start=10\n", "kit.sfz:2: the loop needs both loop_start and loop_end"},
        {"<region> sample=../a.wav pitch_keycenter=0 tune=150\n", "the tuning puts the root key at -1"},
        {"/* never closed\n<region> sample=a.wav\n", "kit.sfz:2: a /* comment is not closed"},
    };
    for (const auto& c : cases) {
        // The file lies one folder down, in in/, so the good region reaches the sample through
        // "../". Opening ../../outside.sfz from there climbs above the fixture's folder.
        const std::string sfz = Text("in/kit.sfz", std::string("<region> sample=../a.wav key=40\n") + c.text);
        CSampleList list;
        InstrumentIntake intake = Open(list, sfz);
        // The expected problem only has to be among those reported; a case may give others as
        // well.
        EXPECT_TRUE(Says(intake.m_problems, c.problem)) << c.text << "\n" << Joined(intake.m_problems);
        ASSERT_GE(list.m_sampleList.size(), 1u) << c.text;
        // Root key 40 belongs to the good first region, so finding it at the front shows that the
        // problem after it did not cost the entry.
        EXPECT_EQ(At(list, 0).m_nRootKey, 40) << c.text;
    }
}

// The regions stand in the file as soft, loud, mid, so that file order and velocity order differ.
// Layer numbers count from 1 by velocity: 2 is mid (41 to 90) although it comes third in the file.
// Both 0 and a number past the last layer, such as 9, give the loudest.
TEST_F(SfzReaderTest, TheLoudestVelocityLayerIsTakenUnlessAnotherIsChosen) {
    Wav("soft.wav");
    Wav("mid.wav");
    Wav("loud.wav");
    Wav("other.wav");
    const std::string sfz = Text("layers.sfz", R"(<group> lokey=60 hikey=72
<region> sample=soft.wav lovel=1 hivel=40
<region> sample=loud.wav lovel=91 hivel=127
<region> sample=mid.wav lovel=41 hivel=90
<group>
<region> sample=other.wav key=30
)");
    const struct {
        int layer;
        const char* taken;
    } cases[] = {{0, "loud"}, {1, "soft"}, {2, "mid"}, {3, "loud"}, {9, "loud"}};
    for (const auto& c : cases) {
        CSampleList list;
        InstrumentIntake intake = Open(list, sfz, c.layer);
        ASSERT_EQ(list.m_sampleList.size(), 2u) << c.layer;
        EXPECT_EQ(At(list, 0).m_strName, c.taken) << c.layer;
        // The region on key 30 shares no keys with the layers, so it stays whichever layer is
        // chosen. The empty <group> before it ends the 60 to 72 range.
        EXPECT_EQ(At(list, 1).m_strName, "other");
        EXPECT_TRUE(Says(intake.m_notes, "layers.sfz: 3 regions are velocity layers"))
            << Joined(intake.m_notes);
        EXPECT_TRUE(Says(intake.m_notes, "ignored: lovel/hivel on 3 regions")) << Joined(intake.m_notes);
    }
}

TEST_F(SfzReaderTest, KeptLayersAreListedSoftestFirstAndTheChoiceTakesOne) {
    const std::string sfz = Text("layers.sfz", R"(<group> lokey=60 hikey=72
<region> sample=loud.wav lovel=91 hivel=127
<region> sample=soft.wav lovel=1 hivel=40
<region> sample=mid.wav lovel=41 hivel=90
<group> lokey=73 hikey=80
<region> sample=hi-loud.wav lovel=64
<region> sample=hi-soft.wav hivel=63
<group>
<region> sample=other.wav key=30
)");
    InstrumentOptions options;
    options.m_bKeepLayers = true;
    InstrumentContent content = ReadInstrument(sfz, options);
    ASSERT_EQ(content.m_regions.size(), 6u); // every layer is still there
    const std::vector<VelocityLayer> layers = ListVelocityLayers(content);
    ASSERT_EQ(layers.size(), 3u); // the keys with the most layers
    const int expected[3][3] = {{1, 40, 1}, {41, 90, 1}, {91, 127, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layers[i].m_nLowVelocity, expected[i][0]) << i;
        EXPECT_EQ(layers[i].m_nHighVelocity, expected[i][1]) << i;
        EXPECT_EQ(layers[i].m_nRegions, expected[i][2]) << i;
    }
    SelectVelocityLayer(content, 2, "layers.sfz");
    std::vector<std::string> taken;
    for (const InstrumentRegion& region : content.m_regions)
        taken.push_back(std::filesystem::path(region.m_strSample).filename().string());
    // Layer 2 of the keys with two layers is their loudest.
    EXPECT_EQ(taken, (std::vector<std::string>{"mid.wav", "hi-loud.wav", "other.wav"}));

    // Without layers nothing is listed, and reading stops at Cancel.
    const std::string plain = Text("plain.sfz", "<region> sample=a.wav key=1\n<region> sample=b.wav key=2\n");
    EXPECT_TRUE(ListVelocityLayers(ReadInstrument(plain, options)).empty());
    CancelToken cancel;
    cancel.Cancel();
    options.m_pCancel = &cancel;
    EXPECT_TRUE(ReadInstrument(plain, options).m_regions.empty());
}

TEST_F(SfzReaderTest, ValuesWithSpacesAndDefinesInNames) {
    Wav("My Piano/C 4.wav");
    // A value runs on over spaces until the next word with an '=', so the sample is "My Piano\C
    // 4.wav" and ends before lokey. The backslash has to work as a folder separator on every
    // platform.
    const std::string sfz =
        Text("spaces.sfz", "#define $DIR My Piano\n<region> sample=$DIR\\C 4.wav lokey=1 hikey=2 "
                           "region_label=Grand piano long name\n");
    CSampleList list;
    InstrumentIntake intake = Open(list, sfz);
    EXPECT_TRUE(intake.m_problems.empty()) << Joined(intake.m_problems);
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    EXPECT_EQ(At(list, 0).m_strName, "Grand piano long"); // cut to the sampler's 16 characters
    EXPECT_EQ(At(list, 0).m_nLowKey, 1);
    EXPECT_EQ(At(list, 0).m_nHighKey, 2);
}

// Hostile files end in time: defines that double at each step, and more regions than any sampler holds.
TEST_F(SfzReaderTest, DefinesThatGrowWithoutEndAndEndlessRegionsAreCut) {
    Wav("a.wav");
    std::string text = "#define $D0 abcdefgh\n";
    for (int i = 1; i < 40; ++i)
        text += "#define $D" + std::to_string(i) + " $D" + std::to_string(i - 1) + "$D" +
                std::to_string(i - 1) + "\n";
    text += "<region> sample=$D39.wav\n";
    for (int i = 0; i < 5000; ++i)
        text += "<region> sample=a.wav key=60\n";
    CSampleList list;
    InstrumentIntake intake = Open(list, Text("hostile.sfz", text));
    EXPECT_TRUE(Says(intake.m_problems, "hostile.sfz: 5001 regions; the first 4096 are read"))
        << Joined(intake.m_problems);
    EXPECT_TRUE(Says(intake.m_problems, "hostile.sfz:41: the sample ")) << Joined(intake.m_problems);
    // Of the 4096 regions read, the first is the one with the overgrown sample name, which gives a
    // problem and no entry: 4096 - 1 = 4095.
    EXPECT_EQ(list.m_sampleList.size(), 4095u);
}

} // namespace
