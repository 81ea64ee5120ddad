// SoundFont 2 banks that the tests write themselves, read into the list.
#include <gtest/gtest.h>

#include "InstrumentFixture.h"
#include "Sf2Writer.h"
#include "convert/CSampleConverter.h"
#include "instrument/Sf2Reader.h"
#include "samples/CWaveFile.h"

namespace {

using kestrova::test::Sf2Bank;

// Writes SoundFont banks with known samples and zones, opens their presets through the instrument
// intake and compares the resulting list entries with values worked out by hand. Bank() describes
// the common bank in memory, and BankFile writes it to the test's folder as it stands. Tests that
// need a variation change their own copy and write it under another name. OpenPreset then reads
// one preset into a list, and the intake it returns carries the problems and notes. Expected
// numbers throughout the tests depend on the figures in Bank(), so a change there reaches many of
// them.
class Sf2ReaderTest : public ::testing::Test, public InstrumentFixture {
  protected:
    // Each word tells its own position, so a shifted or swapped frame shows up in a comparison.
    // The ramp starts again after 3000 frames.
    std::vector<int16_t> Ramp(uint32_t frames, int16_t from) {
        std::vector<int16_t> out(frames);
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = int16_t(from + int16_t(i % 3000));
        return out;
    }
    // A piano of two zones, a stereo pad, and a preset for each problem a bank can have.
    Sf2Bank Bank() {
        Sf2Bank bank;
        // The two pads refer to each other by index: Pad L is type 4 (left) and links to sample 3,
        // Pad R is type 2 (right) and links to sample 2. Type 1 is mono.
        bank.samples = {
            {"Piano C4", Ramp(1200, 0), 0, 44100, 60, -12, 100, 900, 1, 0, 0},
            {"Piano C5 with a long name", Ramp(700, 5), 0, 22050, 72, 0, 0, 0, 1, 0, 0},
            {"Pad L", Ramp(600, 10), 0, 32000, 55, 0, 0, 0, 4, 3, 0},
            {"Pad R", Ramp(600, -10), 0, 32000, 55, 0, 0, 0, 2, 2, 0},
        };
        // Sets every value that the pitch and loop checks need: a root of 64 in place of the
        // sample's 60, tuning of its own, and offsets that move the loop from 100..900 to
        // 102..896.
        kestrova::test::Sf2Zone low;
        low.sample = 0;
        low.lowKey = 0;
        low.highKey = 65;
        low.overridingRoot = 64;
        low.fine = 20;
        low.coarse = 1;
        low.sampleModes = 1;
        low.loopStartOffset = 2;
        low.loopEndOffset = -4;
        // Leaves root, tuning, loop and upper key unset, to show what a zone gets from its sample
        // and from the defaults.
        kestrova::test::Sf2Zone high;
        high.sample = 1;
        high.lowKey = 66;
        kestrova::test::Sf2Zone left, right;
        left.sample = 2;
        right.sample = 3;
        kestrova::test::Sf2Zone reversed;
        reversed.sample = 1;
        reversed.lowKey = 90;
        reversed.highKey = 80;
        // Zones refer to samples by index and presets to instruments by index, so new ones are
        // best appended: an insertion would shift the references.
        bank.instruments = {
            {"Piano", {low, high}}, {"Pad", {left, right}}, {"Empty", {}}, {"Broken", {reversed, high}}};
        // The -5 is a fine tuning of the preset itself, added to that of both piano zones.
        bank.presets = {{"Grand Piano", 0, 1, {0}, 0, 127, -5},
                        {"Warm Pad", 8, 4, {1}},
                        {"Nothing", 0, 7, {2}},
                        {"Broken", 1, 0, {3}}};
        return bank;
    }
    std::string BankFile() {
        std::string path = dir.File("bank.sf2");
        kestrova::test::WriteSf2(path, Bank());
        return path;
    }
    // Does the same as the fixture's Open, but chooses a preset; the text may be a name or
    // bank:program.
    InstrumentIntake OpenPreset(CSampleList& list, const std::string& path, const std::string& preset) {
        InstrumentOptions options;
        options.m_strPreset = preset;
        options.m_strCacheDir = dir.File("cache");
        return AddInstrument(list, path, options);
    }
};

TEST_F(Sf2ReaderTest, ThePresetsAreListedWithTheirZones) {
    SoundFontListing listing = ListSoundFontPresets(BankFile());
    ASSERT_TRUE(listing.m_bRead) << listing.m_strError;
    // By bank and program, not in the bank's order.
    const struct {
        const char* name;
        int bank, program, zones;
    } expected[] = {
        {"Grand Piano", 0, 1, 2}, {"Nothing", 0, 7, 0}, {"Broken", 1, 0, 2}, {"Warm Pad", 8, 4, 2}};
    ASSERT_EQ(listing.m_presets.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(listing.m_presets[i].m_strName, expected[i].name);
        EXPECT_EQ(listing.m_presets[i].m_nBank, expected[i].bank) << i;
        EXPECT_EQ(listing.m_presets[i].m_nProgram, expected[i].program) << i;
        EXPECT_EQ(listing.m_presets[i].m_nZones, expected[i].zones) << i;
    }

    kestrova::test::WriteFile(dir.File("junk.sf2"), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    SoundFontListing junk = ListSoundFontPresets(dir.File("junk.sf2"));
    EXPECT_FALSE(junk.m_bRead);
    EXPECT_NE(junk.m_strError.find("not a SoundFont 2 bank"), std::string::npos) << junk.m_strError;
}

TEST_F(Sf2ReaderTest, AZoneBecomesAnEntryWithItsPitchRangeAndLoop) {
    const std::string bank = BankFile();
    for (const char* preset : {"Grand Piano", "0:1", "grand piano"}) {
        CSampleList list;
        InstrumentIntake intake = OpenPreset(list, bank, preset);
        EXPECT_TRUE(intake.m_problems.empty()) << Joined(intake.m_problems);
        ASSERT_EQ(list.m_sampleList.size(), 2u) << preset;
        const SampleEntry& low = At(list, 0);
        // -12 correction, +20 fine, +1 coarse and the preset's -5: 103 cents, a semitone into the root.
        EXPECT_EQ(low.m_nRootKey, 63);
        EXPECT_DOUBLE_EQ(low.m_dFineCents, 3.0);
        EXPECT_EQ(low.m_nLowKey, 0);
        EXPECT_EQ(low.m_nHighKey, 65);
        EXPECT_EQ(low.m_nLoopMode, 0);
        EXPECT_EQ(low.m_nLoopStart, 102u);
        EXPECT_EQ(low.m_nLoopEnd, 895u); // the zone counts the frame after the loop
        EXPECT_EQ(low.m_strName, "Piano C4");
        EXPECT_EQ(low.m_nSampleRate, 44100u);
        EXPECT_EQ(low.m_bValid, 1);
        const SampleEntry& high = At(list, 1);
        EXPECT_EQ(high.m_nRootKey, 72);
        EXPECT_DOUBLE_EQ(high.m_dFineCents, -5.0);
        EXPECT_EQ(high.m_nLowKey, 66);
        EXPECT_EQ(high.m_nHighKey, 127);
        EXPECT_EQ(high.m_nLoopMode, 1);
        EXPECT_EQ(high.m_strName, "Piano C5 with a"); // cut as the list cuts, no space left at the end
        EXPECT_EQ(high.m_nSampleRate, 22050u);
        // The sample data is the bank's, frame for frame.
        CWaveFile wave;
        ASSERT_EQ(wave.Open(high.SendPath()), 0);
        ASSERT_EQ(wave.DataSize(), 1400u);
        const auto ramp = Ramp(700, 5);
        const uint8_t* data = wave.m_pCursor;
        for (size_t i = 0; i < ramp.size(); ++i)
            ASSERT_EQ(int16_t(uint16_t(data[2 * i] | (data[2 * i + 1] << 8))), ramp[i]) << i;
    }
}

TEST_F(Sf2ReaderTest, AnInstrumentsGlobalZoneAppliesToEachOfItsZones) {
    Sf2Bank bank = Bank();
    kestrova::test::Sf2Zone global;
    // A zone without a sample is the global one; it stands first in the instrument, where the
    // format expects it.
    global.sample = -1;
    global.lowKey = 40;
    global.highKey = 80;
    global.fine = 30;
    global.sampleModes = 1;
    kestrova::test::Sf2Zone own;
    own.sample = 0;
    own.lowKey = 50;
    own.highKey = 60;
    kestrova::test::Sf2Zone plain;
    plain.sample = 0;
    plain.lowKey = 61;
    plain.highKey = 70;
    plain.fine = -10; // its own value wins over the global one
    bank.instruments.push_back({"Global", {global, own, plain}});
    // The index is taken after the instrument was appended, so it is that of the new one: 4.
    bank.presets.push_back({"With Global", 2, 0, {int(bank.instruments.size()) - 1}});
    kestrova::test::WriteSf2(dir.File("global.sf2"), bank);
    CSampleList list;
    InstrumentIntake intake = OpenPreset(list, dir.File("global.sf2"), "2:0");
    EXPECT_TRUE(intake.m_problems.empty()) << Joined(intake.m_problems);
    // The global zone gives its values to the other two and makes no entry of its own.
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    // Piano C4: -12 correction and the global +30.
    EXPECT_DOUBLE_EQ(At(list, 0).m_dFineCents, 18.0);
    EXPECT_EQ(At(list, 0).m_nLoopMode, 0);
    // The zone's own 50 replaces the global 40.
    EXPECT_EQ(At(list, 0).m_nLowKey, 50);
    // -12 from the sample and -10 from the zone; the global +30 is replaced, not added.
    EXPECT_DOUBLE_EQ(At(list, 1).m_dFineCents, -22.0);
    // This zone sets no loop mode, so it still takes the global one although it has its own
    // tuning.
    EXPECT_EQ(At(list, 1).m_nLoopMode, 0);
}

TEST_F(Sf2ReaderTest, LinkedLeftAndRightSamplesBecomeOneStereoEntry) {
    CSampleList list;
    InstrumentIntake intake = OpenPreset(list, BankFile(), "8:4");
    EXPECT_TRUE(intake.m_problems.empty()) << Joined(intake.m_problems);
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    const SampleEntry& pad = At(list, 0);
    EXPECT_EQ(pad.m_nChannels, 2);
    EXPECT_EQ(pad.m_nSampleRate, 32000u);
    CWaveFile wave;
    ASSERT_EQ(wave.Open(pad.SendPath()), 0);
    // 600 frames of two channels with 2 bytes each.
    ASSERT_EQ(wave.DataSize(), 2400u);
    const uint8_t* data = wave.m_pCursor;
    // Counts 16-bit words, not frames: in stereo, frame n has its left word at 2n and its right
    // word at 2n + 1.
    auto word = [&](size_t i) { return int16_t(uint16_t(data[2 * i] | (data[2 * i + 1] << 8))); };
    EXPECT_EQ(word(0), 10);  // left first
    EXPECT_EQ(word(1), -10); // then right
    EXPECT_EQ(word(size_t(2) * 599), 10 + 599);
}

TEST_F(Sf2ReaderTest, EachProblemSaysWhatAndWhereAndTheRestStillOpens) {
    const std::string bank = BankFile();
    const struct {
        const char* preset;
        const char* problem;
        size_t entries;
    } cases[] = {
        {"Broken",
         "bank.sf2: preset 1:0 \"Broken\", instrument \"Broken\", zone 1: the key range 90 to 80 is the "
         "other "
         "way round; it is left out",
         1},
        {"Nothing", "bank.sf2: the preset 0:7 \"Nothing\" has no zones", 0},
        {"Nobody", "bank.sf2: no preset \"Nobody\" in the bank", 0},
        {"", "bank.sf2: the bank holds 4 presets; choose one with --preset", 0},
    };
    for (const auto& c : cases) {
        CSampleList list;
        InstrumentIntake intake = OpenPreset(list, bank, c.preset);
        EXPECT_NE(Joined(intake.m_problems).find(c.problem), std::string::npos) << Joined(intake.m_problems);
        EXPECT_EQ(list.m_sampleList.size(), c.entries) << c.preset;
    }
}

// A sample outside the bank's sample data leaves out the zones that play it; the rest of the preset opens.
TEST_F(Sf2ReaderTest, ASampleOutsideTheBankLeavesOutItsZoneOnly) {
    Sf2Bank bank = Bank();
    bank.samples.push_back({"Lost", Ramp(100, 0), 0, 44100, 60, 0, 0, 0, 1, 0, 1 << 24});
    kestrova::test::Sf2Zone lost;
    lost.sample = 4;
    bank.instruments[3].zones.push_back(lost);
    kestrova::test::WriteSf2(dir.File("lost.sf2"), bank);
    CSampleList list;
    InstrumentIntake intake = OpenPreset(list, dir.File("lost.sf2"), "Broken");
    EXPECT_NE(Joined(intake.m_problems)
                  .find("lost.sf2: preset 1:0 \"Broken\", instrument \"Broken\", zone 3: the sample \"Lost\" "
                        "(points 16780500 to 16780600) lies outside the bank's sample data; it is left out"),
              std::string::npos)
        << Joined(intake.m_problems);
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    EXPECT_EQ(At(list, 0).m_nLowKey, 66);
}

// 24-bit data goes through the list's conversion as any 24-bit file does; the sampler gets 16 bits.
TEST_F(Sf2ReaderTest, TwentyFourBitDataIsConvertedOnTheWayIn) {
    Sf2Bank bank = Bank();
    bank.sm24 = true;
    kestrova::test::WriteSf2(dir.File("wide.sf2"), bank);
    CConvertCache cache(dir.File("converted"));
    CSampleConverter converter(ConvertSettings{}, cache);
    CSampleList list;
    // Has to come before the preset is opened, because the conversion happens while entries are
    // added.
    list.SetConverter(&converter);
    InstrumentIntake intake = OpenPreset(list, dir.File("wide.sf2"), "Grand Piano");
    EXPECT_TRUE(intake.m_problems.empty()) << Joined(intake.m_problems);
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    const SampleEntry& low = At(list, 0);
    EXPECT_TRUE(low.IsConverted());
    EXPECT_EQ(low.m_strConvertedBits, "24");
    EXPECT_EQ(low.m_nBitsPerSample, 16);
    EXPECT_EQ(low.m_bValid, 1);
    EXPECT_EQ(low.m_nRootKey, 63); // the zone's values still apply
    EXPECT_EQ(low.m_nLoopStart, 102u);
    CWaveFile wide;
    // m_strPath still leads to the 24-bit file taken from the bank, while the entry's 16 bits
    // describe the converted one.
    ASSERT_EQ(wide.Open(low.m_strPath), 0);
    EXPECT_EQ(wide.BitsPerSample(), 24);
    // The first point's three bytes: sm24's 0, then smpl's word 0; the tenth: 9, then word 9.
    EXPECT_EQ(wide.m_pCursor[27], 9);
    EXPECT_EQ(wide.m_pCursor[28], 9);
    EXPECT_EQ(wide.m_pCursor[29], 0);

    CSampleList plain;
    OpenPreset(plain, dir.File("wide.sf2"), "Grand Piano");
    ASSERT_EQ(plain.m_sampleList.size(), 2u);
    // The entry is kept but marked as not valid.
    EXPECT_EQ(At(plain, 0).m_bValid, 0); // without a converter the list holds it as the 24-bit file it is
}

TEST_F(Sf2ReaderTest, AStereoPairOfUnequalLengthComesInAsTwoMonoEntriesWithANote) {
    Sf2Bank bank = Bank();
    // Pad L keeps its 600 frames, so the linked halves no longer match.
    bank.samples[3].data = Ramp(500, -10);
    kestrova::test::WriteSf2(dir.File("uneven.sf2"), bank);
    CSampleList list;
    InstrumentIntake intake = OpenPreset(list, dir.File("uneven.sf2"), "Warm Pad");
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    EXPECT_EQ(At(list, 0).m_nChannels, 1);
    EXPECT_EQ(At(list, 0).m_strName, "Pad L");
    EXPECT_EQ(At(list, 1).m_strName, "Pad R");
    EXPECT_EQ(At(list, 1).m_nFrames, 504u); // 500 and the zero tail
    EXPECT_NE(Joined(intake.m_notes)
                  .find("the stereo pair \"Pad L\" and \"Pad R\" differ in length or rate; they "
                        "come in as two mono entries"),
              std::string::npos)
        << Joined(intake.m_notes);
}

} // namespace

namespace {

// Calls ReadInstrument directly, without a list, and cancels from inside the progress callback,
// which makes the moment of the cancel exact.
TEST_F(Sf2ReaderTest, ReadingReportsEachZoneAndStopsAtCancel) {
    const std::string path = BankFile();
    struct Case {
        int cancelAfter; // zones reported before Cancel; 0: never
        size_t regions;
        std::vector<int> reported;
    };
    // Without a cancel both piano zones are reported and read. With a cancel at the first report,
    // zone 1 is still delivered and zone 2 is not reported.
    const Case cases[] = {{0, 2, {1, 2}}, {1, 1, {1}}};
    for (const Case& c : cases) {
        CancelToken cancel;
        std::vector<int> reported;
        InstrumentOptions options;
        options.m_strPreset = "Grand Piano";
        options.m_strCacheDir = dir.File("cache");
        options.m_pCancel = &cancel;
        // Captures by reference, so the token and the vector have to live until ReadInstrument
        // returns.
        options.m_progress = [&](const OperationProgress& progress) {
            EXPECT_EQ(progress.itemCount, 2);
            reported.push_back(progress.item);
            // The size is at least 1 after the push_back, so a cancelAfter of 0 matches no report.
            if (int(reported.size()) == c.cancelAfter) cancel.Cancel();
        };
        const InstrumentContent content = ReadInstrument(path, options);
        EXPECT_EQ(content.m_regions.size(), c.regions) << c.cancelAfter;
        EXPECT_EQ(reported, c.reported) << c.cancelAfter;
    }
}

} // namespace
