// SFZ as players read it (sfzformat's opcode definitions, as sfizz follows them): pitch_keycenter 60 when
// none is given, a loop only where the sample has one or loop_mode asks, sample names in another letter
// case, the byte order mark, the sharp and flat signs, default_path as a prefix reset by <control>, and
// the regions a one-sample-per-key sampler cannot play (release triggers, other key switches, round robins).
#include <gtest/gtest.h>

#include "InstrumentFixture.h"

namespace {

class SfzPlayersReadingTest : public ::testing::Test, public InstrumentFixture {};

TEST_F(SfzPlayersReadingTest, RootLoopAndNamesAsPlayersReadThem) {
    Wav("plain.wav", 1000);
    Wav("looped.wav", 1000, 1, true); // unity note 48, its own loop from 100
    Wav("sub/kick.wav", 500);
    Wav("Kit_snare.wav", 500);
    CSampleList reference;
    reference.AddFiles({dir.File("looped.wav")});
    const SampleEntry& file = At(reference, 0);
    ASSERT_EQ(file.m_nLoopMode, 0);

    struct Case {
        const char* what;
        std::string text;
        int root;
        int loopMode;                // 1: none, 0: forward
        uint32_t loopStart, loopEnd; // the entry's: loopEnd is the loop's last frame
        const char* note;            // "": none expected
    };
    const Case cases[] = {
        {"no pitch_keycenter: 60", "<region> sample=looped.wav loop_mode=no_loop", 60, 1, 0, 0, ""},
        {"key= sets the root", "<region> sample=plain.wav key=62", 62, 1, 0, 0, ""},
        {"pitch_keycenter=sample: the file's", "<region> sample=looped.wav pitch_keycenter=sample", 48, 0,
         file.m_nLoopStart, file.m_nLoopEnd, ""},
        {"points without a mode on a file without a loop: none",
         "<region> sample=plain.wav loop_start=10 loop_end=99", 60, 1, 0, 0, ""},
        {"points without a mode move the file's loop", "<region> sample=looped.wav loop_start=10 loop_end=99",
         60, 0, 10, 99, ""},
        {"no loop opcodes: the file's loop", "<region> sample=looped.wav", 60, 0, file.m_nLoopStart,
         file.m_nLoopEnd, ""},
        {"loop_continuous without points or a file loop: the whole file",
         "<region> sample=plain.wav loop_mode=loop_continuous", 60, 0, 0, 999, ""},
        {"loop_sustain is a loop",
         "<region> sample=plain.wav loop_mode=loop_sustain loop_start=5 loop_end=50", 60, 0, 5, 50, ""},
        {"another letter case", "<region> sample=PLAIN.WAV", 60, 1, 0, 0,
         "1 samples are named in another letter case than their files (PLAIN.WAV as plain.wav)"},
        {"a byte order mark", "\xEF\xBB\xBF<region> sample=plain.wav pitch_keycenter=c4", 60, 1, 0, 0, ""},
        {"the sharp sign",
         "<region> sample=plain.wav pitch_keycenter=c\xE2\x99\xAF"
         "4",
         61, 1, 0, 0, ""},
        {"the flat sign",
         "<region> sample=plain.wav pitch_keycenter=e\xE2\x99\xAD"
         "4",
         63, 1, 0, 0, ""},
        {"default_path is a prefix", "<control> default_path=Kit_\n<region> sample=snare.wav", 60, 1, 0, 0,
         ""},
        {"a new <control> resets default_path",
         "<control> default_path=sub/\n<control>\n<region> sample=plain.wav", 60, 1, 0, 0, ""},
        {"a define on the line of an opcode",
         "<region> sample=plain.wav #define $K 64\n<region> sample=nothing.wav key=$K", 60, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CSampleList list;
        const InstrumentIntake intake = Open(list, Text("case.sfz", c.text));
        ASSERT_GE(list.m_sampleList.size(), 1u) << c.what << "\n" << Joined(intake.m_problems);
        const SampleEntry& e = At(list, 0);
        EXPECT_EQ(e.m_nRootKey, c.root) << c.what;
        EXPECT_EQ(e.m_nLoopMode, c.loopMode) << c.what;
        if (c.loopMode != 1) {
            EXPECT_EQ(e.m_nLoopStart, c.loopStart) << c.what;
            EXPECT_EQ(e.m_nLoopEnd, c.loopEnd) << c.what;
        }
        if (*c.note) {
            EXPECT_NE(Joined(intake.m_notes).find(c.note), std::string::npos) << c.what << "\n"
                                                                              << Joined(intake.m_notes);
        }
    }
}

TEST_F(SfzPlayersReadingTest, RegionsASamplerCannotPlayAreLeftOutWithACount) {
    Wav("a.wav");
    Wav("b.wav");
    const std::string sfz = Text("kit.sfz", R"(<region> sample=a.wav key=40
<region> sample=b.wav key=40 trigger=release
<group> seq_length=3
<region> sample=a.wav key=41 seq_position=1
<region> sample=b.wav key=41 seq_position=2
<region> sample=b.wav key=41 seq_position=3
<region> sample=a.wav key=42 lorand=0 hirand=0.5
<region> sample=b.wav key=42 lorand=0.5 hirand=1
<group> sw_default=36 sw_lokey=36 sw_hikey=37
<region> sample=a.wav key=43 sw_last=36
<region> sample=b.wav key=43 sw_last=37
)");
    CSampleList list;
    const InstrumentIntake intake = Open(list, sfz);
    EXPECT_TRUE(intake.m_problems.empty()) << Joined(intake.m_problems);
    ASSERT_EQ(list.m_sampleList.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(At(list, i).m_nLowKey, 40 + int(i));
        EXPECT_EQ(At(list, i).m_strPath, dir.File("a.wav")) << i;
    }
    EXPECT_NE(Joined(intake.m_notes)
                  .find("kit.sfz: left out: 1 release-trigger regions, 1 regions of other key-switch "
                        "articulations, 3 round-robin alternatives; the sampler plays one sample per key"),
              std::string::npos)
        << Joined(intake.m_notes);
}

} // namespace

namespace {

// Hostile SFZ text stays bounded: files that include the next one ten times each, megabytes of junk, and
// many thousands of defines.
TEST_F(SfzPlayersReadingTest, HostileTextIsReadWithinBounds) {
    Wav("a.wav");
    for (int i = 0; i < 12; ++i) {
        std::string text = "<region> sample=a.wav key=" + std::to_string(i) + "\n";
        for (int k = 0; i < 11 && k < 10; ++k)
            text += "#include \"f" + std::to_string(i + 1) + ".sfz\"\n";
        Text("f" + std::to_string(i) + ".sfz", text);
    }
    InstrumentOptions options;
    options.m_bKeepLayers = true;
    const InstrumentContent nested = ReadInstrument(dir.File("f0.sfz"), options);
    EXPECT_NE(Joined(nested.m_problems).find("more than 256 #include files; the rest is not read"),
              std::string::npos)
        << Joined(nested.m_problems);
    EXPECT_LE(nested.m_regions.size(), 258u);

    std::string junk;
    for (int i = 0; i < 200000; ++i)
        junk += "junk" + std::to_string(i) + " ";
    const InstrumentContent junked = ReadInstrument(Text("junk.sfz", junk), options);
    ASSERT_EQ(junked.m_problems.size(), 101u);
    EXPECT_EQ(junked.m_problems.back(), "... and 199900 more problems, not listed one by one");

    std::string defines;
    for (int i = 0; i < 20000; ++i)
        defines += "#define $K" + std::to_string(i) + " " + std::to_string(i % 128) + "\n";
    defines += "<region> sample=a.wav key=$K19999\n<region> sample=a.wav key=$K1\n";
    const InstrumentContent defined = ReadInstrument(Text("defines.sfz", defines), options);
    ASSERT_EQ(defined.m_regions.size(), 2u) << Joined(defined.m_problems);
    EXPECT_EQ(defined.m_regions[0].m_nLowKey, 19999 % 128);
    EXPECT_EQ(defined.m_regions[1].m_nLowKey, 1);
}

} // namespace

namespace {

// Key ranges that meet on one key with other velocity splits: each key takes its own layer, so no key that
// a layer plays is left silent, whichever layer is chosen.
TEST_F(SfzPlayersReadingTest, EveryKeyKeepsASampleWhateverLayerIsTaken) {
    Wav("a.wav");
    const std::string sfz =
        Text("split.sfz", R"(<region> sample=a.wav lokey=60 hikey=64 lovel=1 hivel=63 region_label=A soft
<region> sample=a.wav lokey=60 hikey=64 lovel=64 hivel=127 region_label=A loud
<region> sample=a.wav lokey=64 hikey=70 lovel=1 hivel=80 region_label=B soft
<region> sample=a.wav lokey=64 hikey=70 lovel=81 hivel=127 region_label=B loud
)");
    struct Expected {
        std::string name;
        int lo, hi;
    };
    const struct {
        int layer;
        std::vector<Expected> kept;
    } cases[] = {
        {0, {{"A loud", 60, 63}, {"B loud", 64, 70}}},
        {1, {{"A soft", 60, 64}, {"B soft", 65, 70}}},
        // Layer 2 of key 64's four is B's soft one; of the keys above, with two layers, B's loud one.
        {2, {{"A loud", 60, 63}, {"B soft", 64, 64}, {"B loud", 65, 70}}},
        {9, {{"A loud", 60, 63}, {"B loud", 64, 70}}},
    };
    for (const auto& c : cases) {
        CSampleList list;
        const InstrumentIntake intake = Open(list, sfz, c.layer);
        ASSERT_EQ(list.m_sampleList.size(), c.kept.size()) << c.layer;
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(At(list, i).m_strName, c.kept[i].name) << c.layer;
            EXPECT_EQ(At(list, i).m_nLowKey, c.kept[i].lo) << c.layer << " " << c.kept[i].name;
            EXPECT_EQ(At(list, i).m_nHighKey, c.kept[i].hi) << c.layer << " " << c.kept[i].name;
        }
        std::vector<bool> covered(128, false);
        for (const auto& e : list.m_sampleList)
            for (int k = e.m_nLowKey; k <= e.m_nHighKey; ++k)
                covered[size_t(k)] = true;
        for (int k = 60; k <= 70; ++k)
            EXPECT_TRUE(covered[size_t(k)]) << "layer " << c.layer << ", key " << k;
    }
}

} // namespace
