#include <ostream>

#include "ListOpsFixture.h"

#include "TempDir.h"
#include "WavWriter.h"

namespace listops_test {
namespace {

class ErasingTest : public ListOpsTest {
  protected:
    // Loads six entries, of which n2 and n4 are invalid. Rows count from 0, so row 4 holds n5.
    void LoadFive() {
        Load({MakeEntry("n1", 1), MakeEntry("n2", 2, false), MakeEntry("n3", 3), MakeEntry("n4", 4, false),
              MakeEntry("n5", 5), MakeEntry("n6", 6)});
    }
};

TEST_F(ErasingTest, ChosenRowIsErasedByTheButton) {
    LoadFive();
    list.OnItemSelected(4);
    EXPECT_EQ(view.eraseRow, 4);
    EXPECT_EQ(view.keyHint, KeyHint::RowKeys);
    EXPECT_EQ(list.m_nEraseRow, 4);

    list.OnEraseNr();
    EXPECT_EQ(Names(), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n6"}));
    ExpectConsistent();
    EXPECT_EQ(list.m_nEraseRow, -1);
    EXPECT_EQ(view.eraseRow, -1);
    EXPECT_EQ(view.keyHint, KeyHint::None);

    // The selection went with the rebuild: a second press erases nothing.
    const int rebuilds = view.deleteAllCalls;
    list.OnEraseNr();
    EXPECT_EQ(list.m_sampleList.size(), 5u);
    EXPECT_EQ(view.deleteAllCalls, rebuilds);
}

TEST_F(ErasingTest, EraseButtonWithoutMatchingEntryDoesNothing) {
    LoadFive();
    // No choice, one past the last row and far beyond it. The member is set directly to reach
    // values that a click on a row would not give, and the unchanged rebuild count shows that the
    // view was left alone.
    for (int row : {-1, 6, 40}) {
        list.m_nEraseRow = row;
        const int rebuilds = view.deleteAllCalls;
        list.OnEraseNr();
        EXPECT_EQ(list.m_sampleList.size(), 6u) << row;
        EXPECT_EQ(view.deleteAllCalls, rebuilds) << row;
    }
}

TEST_F(ErasingTest, EraseInvalidKeepsOrderOfTheRest) {
    const struct {
        const char* label;
        std::vector<std::pair<std::string, bool>> input;
        std::vector<std::string> remaining;
    } cases[] = {
        {"mixed", {{"a", true}, {"b", false}, {"c", true}, {"d", false}}, {"a", "c"}},
        {"none invalid", {{"a", true}, {"b", true}}, {"a", "b"}},
        {"all invalid", {{"a", false}, {"b", false}}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<SampleEntry> entries;
        for (const auto& [name, valid] : c.input)
            entries.push_back(MakeEntry(name, 60, valid));
        Load(entries);
        const int rebuilds = view.deleteAllCalls;
        list.OnEraseInvalid();
        EXPECT_EQ(Names(), c.remaining);
        EXPECT_EQ(view.deleteAllCalls, rebuilds + 1); // rebuilt also when nothing went
        ExpectConsistent();
        EXPECT_EQ(view.counts.transferEnabled, !c.remaining.empty());
    }
}

TEST_F(ErasingTest, EraseInvalidEmptiesAllInvalidListAndCaptionCountsNothing) {
    Load({MakeEntry("a", 60, false), MakeEntry("b", 60, false)});
    list.OnEraseInvalid();
    EXPECT_EQ(view.counts.valid, 0);
    EXPECT_EQ(view.counts.invalid, 0);
    EXPECT_EQ(view.counts.kBytes, 0.0);
    EXPECT_FALSE(view.counts.transferEnabled);
}

TEST_F(ErasingTest, EraseAllStartsNumberingAgain) {
    kestrova::test::TempDir dir;
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16({1, 2, 3, 4});
    const std::string path = dir.File("Kick.wav");
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));

    list.AddFiles({path, path, path});
    ASSERT_EQ(list.m_sampleList.size(), 3u);
    list.OnItemSelected(1);
    list.OnEraseAll();
    EXPECT_TRUE(list.m_sampleList.empty());
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(list.m_nNextNumber, 1);
    EXPECT_EQ(list.m_nEraseRow, -1);
    EXPECT_EQ(view.eraseRow, -1);
    EXPECT_EQ(view.counts.valid, 0);
    EXPECT_EQ(view.counts.invalid, 0);
    EXPECT_EQ(view.counts.kBytes, 0.0);

    list.AddFiles({path});
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    EXPECT_EQ(list.m_sampleList.front().m_nNumber, 1);
    EXPECT_EQ(view.rows.at(0).at(0), "1");
}

// The expected result is the column passed in when an entry was erased and 0 when nothing was, so
// the columns used here are never 0.
struct EraseKeyCase {
    const char* label;
    int chosenRow; // -1: no row chosen
    int row;
    int column;
    int expectedResult;
    std::vector<std::string> remaining;
};

void PrintTo(const EraseKeyCase& c, std::ostream* os) {
    *os << c.label;
}

class EraseKeyTest : public ErasingTest, public ::testing::WithParamInterface<EraseKeyCase> {};

// The chosen row only arms the key; what goes is the row passed to OnEraseKey. With row 0 chosen
// and row 2 current, "c" is erased and "a" stays.
TEST_P(EraseKeyTest, F3ErasesTheCurrentRowOnceARowWasChosen) {
    const EraseKeyCase& c = GetParam();
    Load({MakeEntry("a", 1), MakeEntry("b", 2), MakeEntry("c", 3)});
    if (c.chosenRow >= 0) list.OnItemSelected(c.chosenRow);
    EXPECT_EQ(list.OnEraseKey(c.row, c.column), c.expectedResult);
    EXPECT_EQ(Names(), c.remaining);
    ExpectConsistent();
    // After a successful erase a second call on row 0, which still has an entry, must return 0 and
    // leave the names as they are.
    if (c.expectedResult != 0) {
        EXPECT_EQ(list.m_nEraseRow, -1);
        // The selection is gone, so the next F3 waits for a new choice.
        EXPECT_EQ(list.OnEraseKey(0, c.column), 0);
        EXPECT_EQ(Names(), c.remaining);
    }
}

// The labels are used unchanged as test names, so they may hold only letters, digits and
// underscores. In the last case a row is chosen, but row 7 has no entry, so the list stays whole.
INSTANTIATE_TEST_SUITE_P(Cases, EraseKeyTest,
                         ::testing::Values(EraseKeyCase{"noRowChosen", -1, 1, 2, 0, {"a", "b", "c"}},
                                           EraseKeyCase{"chosenRow", 1, 1, 2, 2, {"a", "c"}},
                                           EraseKeyCase{"nameColumn", 0, 0, 1, 1, {"b", "c"}},
                                           EraseKeyCase{
                                               "currentRowDiffersFromChosen", 0, 2, 5, 5, {"a", "b"}},
                                           EraseKeyCase{"rowWithoutEntry", 1, 7, 2, 0, {"a", "b", "c"}}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace listops_test
