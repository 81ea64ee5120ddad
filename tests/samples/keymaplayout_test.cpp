/*
 * Lays out small entry lists with LayOutKeymap and checks three results: the key range of each
 * bar, the lane that keeps overlapping bars apart, and the uncovered keys returned by Gaps.
 * BarOfRow looks a bar up by list row and gives null for a row without one. Ranges include both
 * end keys.
 */
#include "samples/KeymapLayout.h"

#include <gtest/gtest.h>

namespace {

SampleEntry Entry(int low, int high, int root, bool valid = true) {
    SampleEntry e;
    e.m_nLowKey = uint16_t(low);
    e.m_nHighKey = uint16_t(high);
    e.m_nRootKey = uint16_t(root);
    e.m_bValid = valid ? 1 : 0;
    return e;
}

TEST(KeymapLayoutTest, OverlappingRangesGoOnSeparateLanesAndTheRestShareOne) {
    // Rows 0 and 1 overlap on 40..45; row 2 touches nothing; row 3 is invalid and gets no bar.
    const std::list<SampleEntry> entries = {Entry(30, 45, 36), Entry(40, 50, 48), Entry(60, 70, 64),
                                            Entry(0, 127, 60, false)};
    const KeymapLayout layout = LayOutKeymap(entries);
    ASSERT_EQ(layout.bars.size(), 3u);
    EXPECT_EQ(layout.lanes, 2);
    EXPECT_EQ(layout.BarOfRow(0)->lane, 0);
    EXPECT_EQ(layout.BarOfRow(1)->lane, 1);
    EXPECT_EQ(layout.BarOfRow(2)->lane, 0);
    EXPECT_EQ(layout.BarOfRow(3), nullptr);
    // Rows 0 and 1 together cover 30 to 50 and row 2 covers 60 to 70; the gaps are what remains of
    // 0 to 127.
    const std::vector<std::pair<int, int>> gaps = {{0, 29}, {51, 59}, {71, 127}};
    EXPECT_EQ(layout.Gaps(), gaps);
}

TEST(KeymapLayoutTest, RangesBeyondTheKeyboardAreClampedAndReversedOnesPutRight) {
    const std::list<SampleEntry> entries = {Entry(120, 300, 200), Entry(10, 5, 7)};
    const KeymapLayout layout = LayOutKeymap(entries);
    ASSERT_EQ(layout.bars.size(), 2u);
    EXPECT_EQ(layout.bars[0].low, 120);
    EXPECT_EQ(layout.bars[0].high, 127);
    EXPECT_EQ(layout.bars[0].root, 127);
    EXPECT_EQ(layout.bars[1].low, 5);
    EXPECT_EQ(layout.bars[1].high, 10);
    // Once mended, 120 to 127 and 5 to 10 do not overlap, so one lane holds both.
    EXPECT_EQ(layout.lanes, 1);
}

TEST(KeymapLayoutTest, AnEmptyListLeavesTheWholeKeyboardAsOneGap) {
    const KeymapLayout layout = LayOutKeymap({});
    EXPECT_EQ(layout.lanes, 0);
    EXPECT_EQ(layout.Gaps(), (std::vector<std::pair<int, int>>{{0, 127}}));
}

} // namespace
