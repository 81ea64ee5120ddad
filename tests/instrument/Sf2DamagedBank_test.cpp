// Banks damaged a few bytes at a time, and legal bank features that a careless reader refuses: each opens
// with a clear error or with the rest of the bank and a note naming what was left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "InstrumentFixture.h"
#include "Sf2Writer.h"
#include "base/ByteOrder.h"
#include "instrument/Sf2Reader.h"
#include "samples/CWaveFile.h"

namespace {

using kestrova::test::Sf2Bank;
using kestrova::test::Sf2Zone;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Find(const std::vector<uint8_t>& bytes, const char* id) {
    const auto at = std::search(bytes.begin(), bytes.end(), id, id + std::strlen(id));
    EXPECT_NE(at, bytes.end()) << id;
    return size_t(at - bytes.begin());
}

class Sf2DamagedBankTest : public ::testing::Test, public InstrumentFixture {
  protected:
    // Two looped zones; the second's loop start moves back by a coarse offset of -1 (32768 points).
    static Sf2Bank Keys() {
        Sf2Bank bank;
        bank.samples = {{"Tone", {}, 1200, 44100, 60, 0, 100, 900, 1, 0, 0},
                        {"Long", {}, 40000, 44100, 72, 0, 35000, 39000, 1, 0, 0}};
        Sf2Zone low;
        low.sample = 0;
        low.highKey = 59;
        low.sampleModes = 1;
        Sf2Zone high;
        high.sample = 1;
        high.lowKey = 60;
        high.sampleModes = 1;
        high.more = {{45, -1}};
        bank.instruments = {{"Keys", {low, high}}};
        bank.presets = {{"Keys", 0, 0, {0}}};
        return bank;
    }
    std::string Write(const std::string& name, const Sf2Bank& bank) {
        std::string path = dir.File(name);
        kestrova::test::WriteSf2(path, bank);
        return path;
    }
    InstrumentContent Read(const std::string& path, const std::string& preset = "0:0") {
        InstrumentOptions options;
        options.m_strPreset = preset;
        options.m_strCacheDir = dir.File("cache");
        return ReadInstrument(path, options);
    }
};

TEST_F(Sf2DamagedBankTest, ADamagedBankGivesAClearErrorOrOpensWithANote) {
    const std::string good = Write("good.sf2", Keys());
    const std::vector<uint8_t> bytes = ReadBytes(good);
    const size_t phdr = Find(bytes, "phdr");
    const size_t shdr = Find(bytes, "shdr");
    const size_t sdta = Find(bytes, "sdta");
    const size_t pdta = Find(bytes, "pdta");
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error; // "": the bank opens
        const char* said;  // in the notes or problems
        size_t regions;
    };
    const Case cases[] = {
        {"pdta without phdr", [&](auto& b) { b[phdr] = 'x'; },
         "the bank has no phdr table among its preset tables", "", 0},
        {"RIFF size too small", [](auto& b) { PutLe32(&b[4], 4); }, "",
         "the bank's header counts 12 bytes but its chunks run to byte", 2},
        {"RIFF size larger than the file", [](auto& b) { PutLe32(&b[4], 0xFFFFFFF0u); }, "",
         "the bank's header counts 4294967288 bytes but the file holds", 2},
        {"INFO size larger than the file", [](auto& b) { PutLe32(&b[16], 0x7FFFFFF0u); },
         "the LIST chunk at byte 12 counts 2147483632 bytes, past the end of the file", "", 0},
        {"sample data larger than its list", [&](auto& b) { PutLe32(&b[sdta + 8], 0x7FFFFFF0u); },
         "the smpl chunk of the sample data counts 2147483632 bytes, past the end of its list", "", 0},
        {"cut inside the sample data", [&](auto& b) { b.resize(sdta + 200); }, "the LIST chunk at byte", "",
         0},
        {"cut inside the preset tables", [&](auto& b) { b.resize(pdta + 60); }, "past the end of the file",
         "", 0},
        {"a table of broken records", [&](auto& b) { PutLe32(&b[phdr + 4], GetLe32(&b[phdr + 4]) - 2); },
         "the phdr table (74 bytes) is no whole number of 38-byte records", "", 0},
        {"a preset's zones past the zone table", [&](auto& b) { PutLe16(&b[phdr + 8 + 24], 0xFFFF); }, "",
         "the bank's zone tables point backwards or past their end in", 0},
        {"a sample past the sample data", [&](auto& b) { PutLe32(&b[shdr + 8 + 24], 0x7FFFFFFF); }, "",
         "preset 0:0 \"Keys\", instrument \"Keys\", zone 1: the sample \"Tone\" (points 0 to 2147483647) "
         "lies "
         "outside the bank's sample data; it is left out",
         1},
        {"a phdr table shorter than it says", [&](auto& b) { PutLe32(&b[phdr + 4], 38); },
         "past the end of the preset tables", "", 0},
        {"not a bank", [](auto& b) { std::memcpy(&b[8], "WAVE", 4); },
         "it does not begin with a RIFF sfbk header", "", 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        c.damage(damaged);
        const std::string path = dir.File(std::string(c.name) + ".sf2");
        kestrova::test::WriteFile(path, damaged);
        const SoundFontListing listing = ListSoundFontPresets(path);
        const InstrumentContent content = Read(path);
        const std::string said = Joined(content.m_problems) + Joined(content.m_notes);
        if (*c.error) {
            EXPECT_FALSE(listing.m_bRead) << c.name;
            EXPECT_NE(listing.m_strError.find(c.error), std::string::npos)
                << c.name << ": " << listing.m_strError;
            EXPECT_NE(said.find(std::string("not a SoundFont 2 bank that can be read (")), std::string::npos)
                << c.name << ": " << said;
        } else {
            EXPECT_TRUE(listing.m_bRead) << c.name << ": " << listing.m_strError;
        }
        EXPECT_NE(said.find(*c.said ? c.said : c.error), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(content.m_regions.size(), c.regions) << c.name << ": " << said;
    }
    Sf2Bank empty = Keys();
    empty.presets.clear();
    const InstrumentContent none = Read(Write("empty.sf2", empty));
    EXPECT_EQ(Joined(none.m_problems), "empty.sf2: the bank holds no preset; there is nothing to open\n");
}

// Legal features: a negative coarse loop offset, sample start and end offsets, a preset's global key range,
// scale tuning; and a zone whose loop runs past its sample, which alone is left out.
TEST_F(Sf2DamagedBankTest, ZonesArePlayedAsAPlayerPlaysThem) {
    Sf2Bank bank = Keys();
    Sf2Zone cut;
    cut.sample = 0;
    cut.lowKey = cut.highKey = 30;
    cut.more = {{0, 10}, {1, -20}}; // start 10 points later, end 20 earlier
    Sf2Zone drum;
    drum.sample = 0;
    drum.lowKey = drum.highKey = 40;
    drum.more = {{56, 0}}; // every key the same pitch: the zone's one key plays the sample as recorded
    Sf2Zone wide;
    wide.sample = 1;
    wide.lowKey = 41;
    wide.highKey = 50;
    wide.more = {{56, 50}};
    Sf2Zone overrun;
    overrun.sample = 0;
    overrun.lowKey = 51;
    overrun.highKey = 52;
    overrun.sampleModes = 1;
    overrun.loopEndOffset = 400; // loop end 1300 of 1200 frames
    bank.instruments.push_back({"Odd", {cut, drum, wide, overrun}});
    bank.presets.push_back({"Odd", 0, 1, {1}});
    kestrova::test::Sf2Preset narrow{"Narrow", 0, 2, {0}};
    narrow.globalLowKey = 50;
    narrow.globalHighKey = 70;
    bank.presets.push_back(narrow);
    const std::string path = Write("legal.sf2", bank);

    const InstrumentContent keys = Read(path, "0:0");
    EXPECT_TRUE(keys.m_problems.empty()) << Joined(keys.m_problems);
    ASSERT_EQ(keys.m_regions.size(), 2u);
    EXPECT_EQ(keys.m_regions[1].m_nLoopStart, 35000u - 32768u);
    EXPECT_EQ(keys.m_regions[1].m_nLoopEnd, 38999u); // the loop's last frame; the bank names the one after

    const InstrumentContent odd = Read(path, "0:1");
    ASSERT_EQ(odd.m_regions.size(), 3u) << Joined(odd.m_problems);
    EXPECT_EQ(
        Joined(odd.m_problems),
        "legal.sf2: preset 0:1 \"Odd\", instrument \"Odd\", zone 4: its loop 100 to 1300 does not fit the "
        "sample \"Tone\" (1200 frames); it is left out\n");
    CWaveFile wave;
    ASSERT_EQ(wave.Open(odd.m_regions[0].m_strSample), 0);
    EXPECT_EQ(wave.DataSize(), 2u * 1170u);
    EXPECT_EQ(odd.m_regions[1].m_nRootKey, 40);
    EXPECT_DOUBLE_EQ(odd.m_regions[1].m_dFineCents, 0.0);
    EXPECT_EQ(odd.m_regions[2].m_nRootKey, 72);
    const std::string notes = Joined(odd.m_notes);
    EXPECT_NE(notes.find("preset 0:1 \"Odd\": 1 zones of one key tune other than 100 cents per key"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("1 zones tune other than 100 cents per key, which the sampler cannot"),
              std::string::npos)
        << notes;

    const InstrumentContent narrowed = Read(path, "0:2");
    ASSERT_EQ(narrowed.m_regions.size(), 2u) << Joined(narrowed.m_problems);
    EXPECT_EQ(narrowed.m_regions[0].m_nLowKey, 50);
    EXPECT_EQ(narrowed.m_regions[0].m_nHighKey, 59);
    EXPECT_EQ(narrowed.m_regions[1].m_nLowKey, 60);
    EXPECT_EQ(narrowed.m_regions[1].m_nHighKey, 70);
}

// Halves the bank marks left and right but links to sample 0 are joined when their names say they belong
// together; other halves stay mono, and a note says so either way.
TEST_F(Sf2DamagedBankTest, UnlinkedHalvesArePairedByTheirNames) {
    Sf2Bank bank;
    bank.samples = {{"Str C4(L)", {}, 800, 32000, 60, 0, 0, 0, 4, 0, 0},
                    {"Str C4(R)", {}, 800, 32000, 60, 0, 0, 0, 2, 0, 0},
                    {"Horn_L", {}, 500, 32000, 60, 0, 0, 0, 4, 0, 0},
                    {"Horn_R", {}, 500, 32000, 60, 0, 0, 0, 2, 0, 0},
                    {"Odd_L", {}, 500, 32000, 60, 0, 0, 0, 4, 0, 0},
                    {"Odd_R", {}, 400, 32000, 60, 0, 0, 0, 2, 0, 0}};
    std::vector<Sf2Zone> zones;
    for (int i = 0; i < 6; ++i) {
        Sf2Zone z;
        z.sample = i;
        z.lowKey = 40 + 10 * (i / 2);
        z.highKey = z.lowKey + 9;
        zones.push_back(z);
    }
    bank.instruments = {{"Mix", zones}};
    bank.presets = {{"Mix", 0, 0, {0}}};
    const InstrumentContent content = Read(Write("pairs.sf2", bank));
    ASSERT_EQ(content.m_regions.size(), 4u) << Joined(content.m_problems);
    EXPECT_EQ(content.m_regions[0].m_strName, "Str C4");
    EXPECT_EQ(content.m_regions[1].m_strName, "Horn");
    EXPECT_EQ(content.m_regions[2].m_strName, "Odd_L");
    CWaveFile wave;
    ASSERT_EQ(wave.Open(content.m_regions[0].m_strSample), 0);
    EXPECT_EQ(wave.Channels(), 2);
    const std::string notes = Joined(content.m_notes);
    EXPECT_NE(
        notes.find("2 pairs of left and right halves that the bank does not link were joined into stereo "
                   "entries by their names"),
        std::string::npos)
        << notes;
    EXPECT_NE(notes.find("2 left or right halves have no partner"), std::string::npos) << notes;
}

} // namespace
