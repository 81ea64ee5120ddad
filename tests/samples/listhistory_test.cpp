/*
 * Checks undo and redo over whole copies of the sample list, and the search for repeated files and
 * names. The caller hands Record the list as it was before a step and then changes it; Undo and
 * Redo take the current list and return the one to use instead. That exchange lets a later Redo
 * bring back a state that was never recorded itself.
 */
#include "samples/CListHistory.h"

#include <gtest/gtest.h>

#include "samples/ListDuplicates.h"

namespace {

std::list<SampleEntry> Entries(std::initializer_list<const char*> names) {
    std::list<SampleEntry> list;
    int n = 1;
    for (const char* name : names) {
        SampleEntry e;
        // The path follows from the name, so equal names also mean the same file until a test
        // changes one of them.
        e.m_nNumber = n++;
        e.m_strName = name;
        e.m_strPath = std::string("/s/") + name + ".wav";
        list.push_back(e);
    }
    return list;
}

std::string Names(const std::list<SampleEntry>& list) {
    std::string names;
    for (const SampleEntry& e : list)
        names += e.m_strName + " ";
    return names;
}

} // namespace

TEST(ListHistoryTest, UndoAndRedoWalkTheStepsAndANewStepForgetsTheRedo) {
    CListHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.UndoName(), "");
    std::list<SampleEntry> list = Entries({"a", "b", "c"});
    // Record must come before the change: it keeps the list that Undo will give back, here "a b
    // c", under the name of the step about to happen.
    history.Record(list, "Erase Nr. 2");
    list = Entries({"a", "c"});
    history.Record(list, "Sort");
    list = Entries({"c", "a"});

    EXPECT_EQ(history.UndoName(), "Sort");
    list = history.Undo(list);
    EXPECT_EQ(Names(list), "a c ");
    EXPECT_EQ(history.RedoName(), "Sort");
    list = history.Undo(list);
    EXPECT_EQ(Names(list), "a b c ");
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(Names(history.Undo(list)), "a b c "); // nothing left: the list as it is
    list = history.Redo(list);
    EXPECT_EQ(Names(list), "a c ");
    EXPECT_EQ(history.UndoName(), "Erase Nr. 2");

    history.Record(list, "Auto Map");
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoName(), "Auto Map");
}

TEST(ListHistoryTest, OnlyTheNewestStepsAreKept) {
    CListHistory history(2);
    std::list<SampleEntry> list;
    for (const char* step : {"one", "two", "three"})
        history.Record(list, step);
    // With room for two steps, recording "three" pushed out "one". Two undos therefore use up the
    // history, and the next step to redo is "two".
    list = history.Undo(list);
    list = history.Undo(list);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoName(), "two");
}

TEST(ListHistoryTest, SameListComparesWhatAStepChanges) {
    const std::list<SampleEntry> a = Entries({"a", "b"});
    EXPECT_TRUE(CListHistory::SameList(a, Entries({"a", "b"})));
    EXPECT_FALSE(CListHistory::SameList(a, Entries({"b", "a"})));
    EXPECT_FALSE(CListHistory::SameList(a, Entries({"a"})));
    std::list<SampleEntry> keyed = a;
    keyed.back().m_nHighKey = 90;
    EXPECT_FALSE(CListHistory::SameList(a, keyed));
}

TEST(ListDuplicatesTest, SamePathAndSameSamplerNamePointAtEachOther) {
    std::list<SampleEntry> list = Entries({"kick", "snare", "kick", "hat"});
    // The third is the first file again; the fourth comes from another folder under the name "snare".
    list.back().m_strName = "snare";
    const ListDuplicates d = FindDuplicates(list);
    // Indexes are rows from 0, while the values are numbers from 1, with 0 for no match. Rows 0
    // and 2 thus hold 3 and 1. A matching pair adds one to its count, not two.
    EXPECT_EQ(d.samePathAs, (std::vector<int>{3, 0, 1, 0}));
    EXPECT_EQ(d.sameNameAs, (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(d.samePathCount, 1);
    EXPECT_EQ(d.sameNameCount, 2);
    // Row 0 matches Nr. 3 by path and by name; the note about the path wins.
    EXPECT_EQ(DuplicateNote(d, 0), "The same file as Nr. 3");
    EXPECT_EQ(DuplicateNote(d, 3), "The same name on the sampler as Nr. 2");
    EXPECT_EQ(DuplicateNote(FindDuplicates(Entries({"a", "b"})), 1), "");
}
