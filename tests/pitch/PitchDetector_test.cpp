/*
 * Feeds generated WAV files through pitch detection and checks both the analysis and what is
 * written to the list. AnalyzePitch returns the full detection for an entry: result, transform
 * size, strongest line, frequency and nearest note. DetectPitch works on a row of the list and
 * stores the tuning in its entry only when the result is kTuned. A table of signals covers the
 * search limits, ties and tiny inputs; a second fixture covers unsuitable entries, the memory
 * limit and files that change after intake. Comparing descriptions taken before and after shows
 * that nothing else was touched.
 */
#include "pitch/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "PitchTestFiles.h"
#include "samples/CSampleList.h"

using namespace kestrova::test;

namespace {

// One signal with its expected detection. The size, line and frequency are checked for every
// result, the fields from note on only for kTuned, which is why the other cases leave them at zero
// or empty.
struct DetectCase {
    const char* name;
    std::function<std::vector<int16_t>()> words; // interleaved
    uint16_t channels;
    uint32_t rate;
    uint64_t transformSize;
    PitchResult result;
    uint64_t line;
    // Compared without tolerance: it is line * rate / transformSize, and dividing by a power of
    // two adds no rounding. 320 * 44100 / 32768 gives exactly 430.6640625.
    double frequency; // exact
    int note;
    const char* noteName;
    double cents;
    double centsTolerance;
    int steps;
};

// b must be at least as long as a, and each sum must fit 16 bits; the loudest mix here reaches
// 16000 + 4000 = 20000.
std::vector<int16_t> Mix(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    std::vector<int16_t> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = static_cast<int16_t>(a[i] + b[i]);
    return out;
}

// -32768 would come out unchanged, as 32768 does not fit 16 bits; the sines passed in stop at
// 16000.
std::vector<int16_t> Negated(std::vector<int16_t> v) {
    for (auto& x : v)
        x = static_cast<int16_t>(-x);
    return v;
}

// Sines from the test writer: amplitude 16000, phase 0, rounded to the nearest integer.
const DetectCase kCases[] = {
    {"Sine440", [] { return Sine(440, 44100, 44100); }, 1, 44100, 65536, PitchResult::kTuned, 654,
     440.0848388671875, 69, "A3", -0.334, 0.0005, 0},
    {"Sine430PowerOfTwoFrames", [] { return Sine(430, 44100, 32768); }, 1, 44100, 32768, PitchResult::kTuned,
     320, 430.6640625, 69, "A3", 37.13, 0.005, 32},
    {"Sine1000At48k", [] { return Sine(1000, 48000, 48000); }, 1, 48000, 65536, PitchResult::kTuned, 1365,
     999.755859375, 83, "B4", -20.89, 0.005, -18},
    {"StereoEqualChannels", [] { return Sine(440, 44100, 44100, 2); }, 2, 44100, 65536, PitchResult::kTuned,
     654, 440.0848388671875, 69, "A3", -0.334, 0.0005, 0},
    {"StereoOppositeChannels",
     [] { return Interleave(Sine(440, 44100, 44100), Negated(Sine(440, 44100, 44100))); }, 2, 44100, 65536,
     PitchResult::kNoPitch, 0, 0.0, 0, "", 0, 0, 0},
    // A louder 18 kHz tone lies above the search range; the 1 kHz tone under it is reported.
    {"StrongestAbove16k", [] { return Mix(Sine(18000, 44100, 44100), Sine(1000, 44100, 44100, 1, 4000.0)); },
     1, 44100, 65536, PitchResult::kTuned, 1486, 999.9481201171875, 83, "B4", -21.22, 0.005, -18},
    // At 16 kHz the mirror line 1920 (15000 Hz) comes out a hair stronger; the search stops at N/2.
    {"MirrorAt16kIgnored", [] { return Sine(1000, 16000, 2048); }, 1, 16000, 2048, PitchResult::kTuned, 128,
     1000.0, 83, "B4", -21.31, 0.005, -18},
    {"NoFrames", [] { return std::vector<int16_t>{}; }, 1, 44100, 1, PitchResult::kNoPitch, 0, 0.0, 0, "", 0,
     0, 0},
    // One frame: lines 0 and 1 are equally strong and the DC line keeps the maximum.
    {"OneFrame", [] { return std::vector<int16_t>{1000}; }, 1, 8000, 2, PitchResult::kNoPitch, 0, 0.0, 0, "",
     0, 0, 0},
    {"TwoFramesLineOneSearched",
     [] {
         return std::vector<int16_t>{1000, -1000};
     },
     1, 8000, 2, PitchResult::kTuned, 1, 4000.0, 107, "B6", -21.31, 0.005, -18},
    {"TwoFramesLineOneAbove16k",
     [] {
         return std::vector<int16_t>{1000, -1000};
     },
     1, 48000, 2, PitchResult::kNoPitch, 0, 0.0, 0, "", 0, 0, 0},
    // Lines 1 and 2 both have power 9e6 (exact arithmetic at N = 4): the lower one wins.
    {"TieKeepsLowerLine",
     [] {
         return std::vector<int16_t>{2000, -1000, -1000, -1000};
     },
     1, 8000, 4, PitchResult::kTuned, 1, 2000.0, 95, "B5", -21.31, 0.005, -18},
    {"TieWithDcKeepsDc",
     [] {
         return std::vector<int16_t>{1000, 0};
     },
     1, 8000, 2, PitchResult::kNoPitch, 0, 0.0, 0, "", 0, 0, 0},
    {"DcDominates", [] { return Mix(std::vector<int16_t>(1000, 10000), Sine(500, 8000, 1000, 1, 2000.0)); },
     1, 8000, 1024, PitchResult::kNoPitch, 0, 0.0, 0, "", 0, 0, 0},
    // 2.0 Hz is still analysed: note -24 lies outside 0..127, so the name is "?0".
    {"TwoHertz", [] { return Sine(2, 4096, 2048); }, 1, 4096, 2048, PitchResult::kTuned, 1, 2.0, -24, "?0",
     37.63, 0.005, 32},
    {"BelowTwoHertz", [] { return Sine(1, 2000, 2048); }, 1, 2000, 2048, PitchResult::kNoPitch, 1, 0.9765625,
     0, "", 0, 0, 0},
};

// Found by the test framework through argument-dependent lookup, so a failing case is printed by
// name instead of as raw bytes.
void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectPitchCases : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectPitchCases, DetectsAndWritesOnlyTheTuningFields) {
    const DetectCase& c = GetParam();
    TempDir dir;
    CSampleList list;
    list.AddFiles({WriteWav(dir, "s.wav", c.words(), c.channels, c.rate)});
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    // A reference into the list, so the checks below see what DetectPitch writes; before is a copy
    // and keeps the state from intake.
    SampleEntry& entry = list.m_sampleList.front();
    ASSERT_EQ(entry.m_bValid, 1);
    const SampleEntry before = entry;

    const PitchDetection d = AnalyzePitch(entry);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.transformSize, c.transformSize);
    EXPECT_EQ(d.line, c.line);
    EXPECT_EQ(d.frequency, c.frequency);

    EXPECT_EQ(DetectPitch(list, 0), c.result);
    // Without a tuned result the whole entry must equal its copy, including the fields that tuning
    // would set, and there is no match to check.
    if (c.result != PitchResult::kTuned) {
        EXPECT_EQ(Describe(entry), Describe(before));
        return;
    }
    EXPECT_EQ(d.match.note, c.note);
    EXPECT_NEAR(d.match.cents, c.cents, c.centsTolerance);
    EXPECT_EQ(d.fineSteps, c.steps);
    // The entry's keys are unsigned, so a note below 0 wraps: -24 is stored as 65512. The expected
    // value goes through the same cast.
    const auto key = static_cast<uint16_t>(c.note);
    EXPECT_EQ(entry.m_nRootKey, key);
    EXPECT_EQ(entry.m_nLowKey, key);
    EXPECT_EQ(entry.m_nHighKey, key);
    EXPECT_EQ(entry.m_strRootName, c.noteName);
    // Equal to the last bit, since both calls analyse the same file; a rounded copy in the entry
    // would fail here.
    EXPECT_EQ(entry.m_dFineCents, d.match.cents);
    EXPECT_EQ(entry.m_nFineSteps, c.steps);
    EXPECT_EQ(DescribeUntunedFields(entry), DescribeUntunedFields(before));
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Signals, DetectPitchCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DetectPitchEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        m_path = WriteWav(m_dir, "a440.wav", Sine(440, 44100, 44100), 1, 44100);
        // The same path twice gives two entries, so a test can tell an entry found by its row from
        // one found by its path.
        m_list.AddFiles({m_path, m_path});
        ASSERT_EQ(m_list.m_sampleList.size(), 2u);
    }
    SampleEntry& Second() { return m_list.m_sampleList.back(); }

    TempDir m_dir;
    std::string m_path;
    CSampleList m_list;
};

TEST_F(DetectPitchEntries, OnlyTheEntryOfTheRowChanges) {
    const std::string first = Describe(m_list.m_sampleList.front());
    // Both entries name the same file, so a search by path would tune the first one as well or
    // instead.
    EXPECT_EQ(DetectPitch(m_list, 1), PitchResult::kTuned);
    EXPECT_EQ(Describe(m_list.m_sampleList.front()), first);
    EXPECT_EQ(Second().m_nRootKey, 69);
}

TEST_F(DetectPitchEntries, EntriesThatMustNotBeAnalysedStayUnchanged) {
    struct Case {
        const char* name;
        std::function<void(SampleEntry&)> spoil;
        int row;
        PitchResult result;
    };
    const Case cases[] = {
        {"invalid entry with a readable file", [](SampleEntry& e) { e.m_bValid = 0; }, 1,
         PitchResult::kNoEntry},
        {"row past the end", [](SampleEntry&) {}, 2, PitchResult::kNoEntry},
        {"negative row", [](SampleEntry&) {}, -1, PitchResult::kNoEntry},
        {"no channels", [](SampleEntry& e) { e.m_nChannels = 0; }, 1, PitchResult::kUnreadable},
        {"file gone", [](SampleEntry& e) { e.m_strPath += ".missing"; }, 1, PitchResult::kUnreadable},
        {"too long for the buffers", [](SampleEntry& e) { e.m_nDataWords = (1u << 27) + 4; }, 1,
         PitchResult::kTooLong},
        {"pad longer than the data", [](SampleEntry& e) { e.m_nDataWords = 2; }, 1, PitchResult::kNoPitch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored at the end of each pass, so the cases do not build on each other's damage.
        SampleEntry saved = Second();
        c.spoil(Second());
        // Taken after the entry was spoilt: what counts is that detection adds no change of its
        // own. For rows -1 and 2 it shows that no neighbouring entry is used instead.
        const std::string before = Describe(Second());
        EXPECT_EQ(DetectPitch(m_list, c.row), c.result);
        EXPECT_EQ(Describe(Second()), before);
        Second() = saved;
    }
}

// A transform that would take more than the memory allowed is refused before anything is allocated.
TEST_F(DetectPitchEntries, TransformLargerThanTheMemoryBudgetIsRefused) {
    const uint64_t needed = TransformBytes(65536); // 44100 frames: a transform of 2^16 points
    // 65536 * 24 = 1572864 bytes. The limit is inclusive: exactly this much is accepted, one byte
    // less is refused.
    EXPECT_EQ(needed, 65536u * 24);
    EXPECT_EQ(AnalyzePitch(Second(), needed).result, PitchResult::kTuned);
    const PitchDetection refused = AnalyzePitch(Second(), needed - 1);
    EXPECT_EQ(refused.result, PitchResult::kTooLong);
    // The size is known even on refusal, because it follows from the frame count before any memory
    // is taken.
    EXPECT_EQ(refused.transformSize, 65536u);
    // The budget of this machine: a quarter of its memory, and at least room for this small file.
    EXPECT_GE(PitchMemoryBudget(), needed);
}

#ifdef __linux__
TEST_F(DetectPitchEntries, NoFileStaysMapped) {
    auto mapped = [&] {
        // Linux lists the mappings of the running process here, one per line, with the path of the
        // file behind each.
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (line.find(m_path) != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_EQ(DetectPitch(m_list, 0), PitchResult::kTuned);
    // The first call ends in success and this one in a refusal, so leaving early must release the
    // file just as the normal way out does.
    Second().m_nDataWords = (1u << 27) + 4;
    ASSERT_EQ(DetectPitch(m_list, 1), PitchResult::kTooLong);
    EXPECT_FALSE(mapped());
}
#endif

TEST_F(DetectPitchEntries, FileShortenedAfterIntakeIsReadOnlyAsFarAsItGoes) {
    // The data chunk still declares 44100 frames but the file now ends after 4000 of them.
    std::vector<uint8_t> bytes = BuildWav([] {
        WavLayout layout;
        layout.data = Pcm16(Sine(440, 44100, 44100));
        return layout;
    }());
    // A header of 44 bytes, 4000 samples of two bytes and one byte more, 8045 in all. The odd byte
    // is half a sample and must not be read as a whole one.
    bytes.resize(44 + 2 * 4000 + 1);
    // Written over the file that the entry already describes, so the entry keeps the old length
    // while the file is shorter.
    WriteFile(m_path, bytes);
    const PitchDetection d = AnalyzePitch(Second());
    ASSERT_EQ(d.result, PitchResult::kTuned);
    EXPECT_EQ(d.transformSize, 65536u); // the frame count of the entry, the missing values as zeros
    EXPECT_EQ(d.match.note, 69);
}

} // namespace
