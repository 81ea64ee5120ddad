#include "samples/KeyAllocation.h"

#include <ostream>

#include "ListOpsFixture.h"

namespace listops_test {
namespace {

// Apart from the label, the count and the expected roots, the fields are the arguments of
// AllocateRootKeys in the same order.
struct AllocationCase {
    const char* label;
    bool resetAll;
    int note;
    int step;
    bool whiteKeys;
    int count;
    std::vector<int> expected;
};

void PrintTo(const AllocationCase& c, std::ostream* os) {
    *os << c.label;
}

class AllocationListTest : public ListOpsTest {};

class AllocationTest : public ListOpsTest, public ::testing::WithParamInterface<AllocationCase> {};

TEST_P(AllocationTest, SetsRootRangeAndClearsFineTune) {
    const AllocationCase& c = GetParam();
    std::vector<SampleEntry> entries;
    for (int i = 0; i < c.count; ++i) {
        // Each entry starts with root 10, the full key range and a fine tuning, so a field that
        // the allocation fails to set shows up below. Every second entry is invalid.
        SampleEntry e = MakeEntry("s" + std::to_string(i), 10, i % 2 == 0);
        e.m_nLowKey = 0;
        e.m_nHighKey = 127;
        e.m_dFineCents = 50.0;
        e.m_nFineSteps = 43;
        entries.push_back(e);
    }
    Load(entries);
    AllocateRootKeys(list, c.resetAll, c.note, c.step, c.whiteKeys);

    EXPECT_EQ(Roots(), c.expected);
    int i = 0;
    for (const SampleEntry& e : list.m_sampleList) {
        EXPECT_EQ(e.m_nLowKey, e.m_nRootKey);
        EXPECT_EQ(e.m_nHighKey, e.m_nRootKey);
        EXPECT_EQ(e.m_dFineCents, 0.0);
        EXPECT_EQ(e.m_nFineSteps, 0);
        EXPECT_EQ(e.m_strName, "s" + std::to_string(i)); // order and names untouched
        EXPECT_EQ(e.m_bValid, i % 2 == 0 ? 1 : 0);       // invalid entries are re-keyed too
        ++i;
    }
    ExpectConsistent();
    // The rows show the new keys and a cleared tuning like an untuned file's.
    const std::vector<std::string> untuned = CSampleList::CellTexts(MakeEntry("x", 60));
    for (size_t r = 0; r < view.rows.size(); ++r) {
        // Columns 2, 13 and 14 show the root, the low and the high key, which are all the same
        // after an allocation.
        const std::string root = std::to_string(c.expected[r]);
        EXPECT_EQ(view.rows[r][2], root);
        EXPECT_EQ(view.rows[r][13], root);
        EXPECT_EQ(view.rows[r][14], root);
        EXPECT_EQ(view.rows[r][4], untuned[4]);
        EXPECT_EQ(view.rows[r][5], untuned[5]);
    }
}

// Counting wraps at 128: from 120 with step 24 comes 144, which becomes 16, and then 40. White-key
// counting ignores the step and keeps a black start note, so 61 is followed by 62, 64 and 65.
// Out-of-range input is limited before counting: note 200 becomes 127, step 0 becomes 1 and step
// 99 becomes 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllocationTest,
    ::testing::Values(AllocationCase{"step1", false, 60, 1, false, 3, {60, 61, 62}},
                      AllocationCase{"white", false, 60, 1, true, 4, {60, 62, 64, 65}},
                      AllocationCase{"whiteFromBlack", false, 61, 1, true, 4, {61, 62, 64, 65}},
                      AllocationCase{"whiteWraps", false, 127, 1, true, 2, {127, 0}},
                      AllocationCase{"whiteIgnoresStep", false, 59, 24, true, 3, {59, 60, 62}},
                      AllocationCase{"stepWraps", false, 120, 24, false, 3, {120, 16, 40}},
                      AllocationCase{"stepFromTop", false, 127, 1, false, 3, {127, 0, 1}},
                      AllocationCase{"resetAll", true, 36, 5, false, 3, {36, 36, 36}},
                      AllocationCase{"resetAllIgnoresWhite", true, 61, 1, true, 2, {61, 61}},
                      // Values beyond the fields' ranges are held to them.
                      AllocationCase{"noteAboveRange", false, 200, 1, false, 2, {127, 0}},
                      AllocationCase{"noteBelowRange", true, -5, 1, false, 1, {0}},
                      AllocationCase{"stepBelowRange", false, 10, 0, false, 3, {10, 11, 12}},
                      AllocationCase{"stepAboveRange", false, 0, 99, false, 3, {0, 24, 48}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AllocationListTest, AllocationOfEmptyListOnlyRebuilds) {
    Renumber(list, 60, 1, false);
    EXPECT_EQ(view.deleteAllCalls, 1);
    EXPECT_TRUE(view.countsShown);
    ResetAll(list, 60);
    EXPECT_EQ(view.deleteAllCalls, 2);
    EXPECT_TRUE(list.m_sampleList.empty());
}

// White-key counting over a long list visits every white key in turn and wraps to the bottom.
TEST(NextRootKeyTest, WhiteKeyWalkCoversTheKeyboard) {
    // The offsets of the white keys above C; note 0 is a C, so the remainder by 12 gives the place
    // in the octave.
    const int whiteInOctave[] = {0, 2, 4, 5, 7, 9, 11};
    std::vector<int> whites;
    for (int k = 0; k < 128; ++k)
        for (int w : whiteInOctave)
            if (k % 12 == w) whites.push_back(k);
    int n = 0;
    // There are 75 white keys from 0 to 127. Going round twice makes 150 steps and includes the
    // wrap from 127 back to 0.
    for (size_t i = 0; i < 2 * whites.size(); ++i) {
        ASSERT_EQ(n, whites[i % whites.size()]) << "step " << i;
        n = NextRootKey(n, 1, true);
    }
    // Black keys are tried as starting points too; from any key the next one must stay on the
    // keyboard.
    for (int k = 0; k < 128; ++k) {
        const int next = NextRootKey(k, 1, true);
        EXPECT_TRUE(next >= 0 && next <= 127) << k;
    }
}

// The sign is the reverse of the direction: delta -1 is the up arrow and turns 60 into 61, while
// delta 1 turns it into 59. At either end the value stays where it is.
TEST(KeyAllocationFieldTest, SpinsStepTheirFieldWithinItsRange) {
    const struct {
        const char* text;
        int delta;
        int min, max;
        const char* expected;
    } cases[] = {
        {"1", 1, kStepMin, kStepMax, "1"},      // down arrow at the step's minimum
        {"", 1, kStepMin, kStepMax, "1"},       // emptied step field
        {"24", -1, kStepMin, kStepMax, "24"},   // up arrow at the step's maximum
        {"127", -1, kNoteMin, kNoteMax, "127"}, // up arrow at the top note
        {"60", -1, kNoteMin, kNoteMax, "61"},   {"60", 1, kNoteMin, kNoteMax, "59"},
        {"0", 1, kNoteMin, kNoteMax, "0"},      {"60", 0, kNoteMin, kNoteMax, "60"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinField(c.text, c.delta, c.min, c.max), c.expected) << c.text << " " << c.delta;
}

// The three fields hold different values, so reading the wrong one would change the roots. With
// white keys switched on, the step of 24 still in its field must have no effect, and 61 leads to
// 62 and 64.
TEST_F(AllocationListTest, AllocationReadsTheFieldOfItsButton) {
    Load({MakeEntry("a", 1), MakeEntry("b", 2), MakeEntry("c", 3)});
    AllocationFields fields;
    fields.startNote = "120";
    fields.step = "24";
    fields.resetNote = "36";
    AllocateRootKeys(list, false, fields);
    EXPECT_EQ(Roots(), (std::vector<int>{120, 16, 40}));
    AllocateRootKeys(list, true, fields);
    EXPECT_EQ(Roots(), (std::vector<int>{36, 36, 36}));
    fields.bOnlyWhiteKeys = true;
    fields.startNote = "61";
    AllocateRootKeys(list, false, fields);
    EXPECT_EQ(Roots(), (std::vector<int>{61, 62, 64}));
}

// White keys and step exclude each other, and the step field can be edited only in step mode.
TEST(KeyAllocationControlsTest, CountModeAndSpins) {
    const CountModeControls white = ChooseCountMode(true);
    EXPECT_TRUE(white.bWhiteKeysChecked);
    EXPECT_FALSE(white.bStepChecked);
    EXPECT_FALSE(white.bStepEnabled);
    const CountModeControls step = ChooseCountMode(false);
    EXPECT_FALSE(step.bWhiteKeysChecked);
    EXPECT_TRUE(step.bStepChecked);
    EXPECT_TRUE(step.bStepEnabled);
    // Default-constructed controls must be in step mode, the same state that
    // ChooseCountMode(false) gives.
    const CountModeControls start;
    EXPECT_TRUE(start.bStepChecked && start.bStepEnabled && !start.bWhiteKeysChecked);

    // Only the sign of the delta counts, so -5 is a single step up just like -1.
    EXPECT_EQ(SpinStepFor(-1), SpinStep::Up);
    EXPECT_EQ(SpinStepFor(-5), SpinStep::Up);
    EXPECT_EQ(SpinStepFor(1), SpinStep::Down);
    EXPECT_EQ(SpinStepFor(0), SpinStep::None);
}

} // namespace
} // namespace listops_test
