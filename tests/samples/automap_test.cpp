#include "samples/AutoMap.h"

#include <cctype>
#include <ostream>
#include <random>

#include "ListOpsFixture.h"

namespace listops_test {
namespace {

struct Range {
    int root, low, high;
    bool operator==(const Range&) const = default;
};

// GoogleTest finds this overload through the namespace of Range, so it has to stay beside the
// type; a failure then reads like 60:0..61.
void PrintTo(const Range& r, std::ostream* os) {
    *os << r.root << ":" << r.low << ".." << r.high;
}

struct MapCase {
    const char* label;
    std::vector<int> roots; // in list order
    std::vector<Range> expected;
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.label;
}

class AutoMapListTest : public ListOpsTest {};

class AutoMapTest : public ListOpsTest, public ::testing::WithParamInterface<MapCase> {
  protected:
    // Collects the ranges in list order, so comparing them with the expected ones also checks the
    // sorting.
    std::vector<Range> Ranges() const {
        std::vector<Range> out;
        for (const SampleEntry& e : list.m_sampleList)
            out.push_back({e.m_nRootKey, e.m_nLowKey, e.m_nHighKey});
        return out;
    }
};

// The model and the view are checked separately: first the entries, then columns 13 and 14, which
// show the low and high key as text.
TEST_P(AutoMapTest, GivesEachKeyToTheNearestRoot) {
    std::vector<SampleEntry> entries;
    for (int root : GetParam().roots)
        entries.push_back(MakeEntry(std::string("r").append(std::to_string(root)), root));
    Load(entries);
    OnAutoMap(list);
    EXPECT_EQ(Ranges(), GetParam().expected);
    ExpectConsistent();
    std::vector<std::string> lo, hi;
    for (const Range& r : GetParam().expected) {
        lo.push_back(std::to_string(r.low));
        hi.push_back(std::to_string(r.high));
    }
    EXPECT_EQ(Column(13), lo);
    EXPECT_EQ(Column(14), hi);
}

// A key halfway between two roots belongs to the upper one: for 60 and 64 the middle is 62, so 60
// ends at 61 and 64 starts at 62. For 60 and 63 the middle is 61.5, which also gives 61 and 62.
// Entries with the same root get the same range, and the expected ranges stand in ascending root
// order whatever the input order.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoMapTest,
    ::testing::Values(MapCase{"one", {60}, {{60, 0, 127}}},
                      MapCase{"even gap, halfway goes up", {60, 64}, {{60, 0, 61}, {64, 62, 127}}},
                      MapCase{"odd gap", {60, 63}, {{60, 0, 61}, {63, 62, 127}}},
                      MapCase{"neighbours", {60, 61}, {{60, 0, 60}, {61, 61, 127}}},
                      MapCase{"sorted first", {64, 48, 60}, {{48, 0, 53}, {60, 54, 61}, {64, 62, 127}}},
                      MapCase{"shared root", {60, 72, 60}, {{60, 0, 65}, {60, 0, 65}, {72, 66, 127}}},
                      MapCase{"all equal", {36, 36, 36}, {{36, 0, 127}, {36, 0, 127}, {36, 0, 127}}},
                      MapCase{"keyboard ends", {127, 0}, {{0, 0, 63}, {127, 64, 127}}},
                      // Roots read from a file may lie above 127; the bounds are left unclamped.
                      MapCase{"root above keyboard", {200, 60}, {{60, 0, 129}, {200, 130, 127}}}),
    [](const auto& info) {
        // GoogleTest does not accept spaces or commas in a parameter name, so they become
        // underscores.
        std::string name = info.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(AutoMapListTest, AutoMapOfEmptyListDoesNotRebuild) {
    OnAutoMap(list);
    EXPECT_EQ(view.deleteAllCalls, 0);
    EXPECT_FALSE(view.countsShown);
}

TEST_F(AutoMapListTest, AutoMapChangesOnlyRangesAndOrder) {
    // The higher root is loaded first, so the sort must move it to the back, where its other
    // fields are checked. Its low key is 60 because that is the middle between 48 and 72.
    SampleEntry high = MakeEntry("high", 72, false);
    high.m_dFineCents = 33.0;
    high.m_nFineSteps = 28;
    Load({high, MakeEntry("low", 48)});
    OnAutoMap(list);
    const SampleEntry& moved = list.m_sampleList.back();
    EXPECT_EQ(moved.m_strName, "high");
    EXPECT_EQ(moved.m_nRootKey, 72);
    EXPECT_EQ(moved.m_dFineCents, 33.0);
    EXPECT_EQ(moved.m_nFineSteps, 28);
    EXPECT_EQ(moved.m_bValid, 0); // invalid entries are mapped like the others
    EXPECT_EQ(moved.m_nLowKey, 60);
    EXPECT_EQ(moved.m_nHighKey, 127);
}

// Over random roots within the keyboard the ranges tile 0..127 and each key lies nearest its root.
TEST(MapKeyRangesTest, RangesTileTheKeyboard) {
    // The fixed seed repeats the same lists on each run.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::list<SampleEntry> entries;
        const int count = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < count; ++i)
            entries.push_back(MakeEntry("e", static_cast<uint16_t>(rng() % 128)));
        MapKeyRanges(entries);
        // nextKey is the lowest key not covered yet. Each new group must start there, which rules
        // out both gaps and overlaps, and 128 at the end means that key 127 was reached.
        int nextKey = 0;
        int previousRoot = -1;
        for (const SampleEntry& e : entries) {
            if (e.m_nRootKey == previousRoot) continue; // same group, same range
            ASSERT_EQ(e.m_nLowKey, nextKey) << "round " << round;
            ASSERT_LE(e.m_nLowKey, e.m_nRootKey);
            ASSERT_GE(e.m_nHighKey, e.m_nRootKey);
            nextKey = e.m_nHighKey + 1;
            previousRoot = e.m_nRootKey;
        }
        ASSERT_EQ(nextKey, 128) << "round " << round;
    }
}

} // namespace
} // namespace listops_test
