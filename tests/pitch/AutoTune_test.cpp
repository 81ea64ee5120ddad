#include "pitch/AutoTune.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "PitchTestFiles.h"
#include "samples/CSampleList.h"
#include "samples/ISampleListView.h"

using namespace kestrova::test;

namespace {

// Counts how often the rows were rebuilt.
class CountingView : public ISampleListView {
  public:
    void DeleteAllRows() override { ++m_nRebuilds; }
    int InsertRow(int row, const std::string&) override { return row; }
    bool SetCell(int, int, const std::string&) override { return true; }
    void HideHints() override {}
    int m_nRebuilds = 0;
};

// A list of a 440 Hz sample, a 24-bit file (added, invalid), a 1000 Hz sample whose file is gone,
// silence, and a 1000 Hz sample.
class AutoTuneList : public ::testing::Test {
  protected:
    void SetUp() override {
        // The file must exist while AddFiles runs, so that its entry is taken in as valid; it is
        // removed only afterwards. That makes it a candidate that fails on reading, unlike row 1,
        // which is no candidate at all.
        const std::string gone = WriteWav(m_dir, "gone.wav", Sine(1000, 48000, 48000), 1, 48000);
        m_list.AddFiles({WriteWav(m_dir, "a.wav", Sine(440, 44100, 44100), 1, 44100),
                         WriteWav(m_dir, "b24.wav", std::vector<int16_t>(300, 0), 1, 44100, 24), gone,
                         WriteWav(m_dir, "silence.wav", std::vector<int16_t>(4000, 0), 1, 44100),
                         WriteWav(m_dir, "c.wav", Sine(1000, 48000, 48000), 1, 48000)});
        ASSERT_EQ(m_list.m_sampleList.size(), 5u);
        std::remove(gone.c_str());
        // Recorded after the removal and before any tuning, so a later difference can only come
        // from the test's own run.
        for (const SampleEntry& e : m_list.m_sampleList)
            m_before.push_back(Describe(e));
    }
    // Walks from the front of the list without a bounds check, so the row must lie in 0 to 4 here.
    const SampleEntry& At(int row) { return *std::next(m_list.m_sampleList.begin(), row); }

    TempDir m_dir;
    CountingView m_view;
    // Declared after m_view because it holds a pointer to it: members are destroyed in reverse
    // order, so the view outlives the list.
    CSampleList m_list{&m_view};
    std::vector<std::string> m_before;
};

TEST_F(AutoTuneList, EveryValidEntryOnceWithProgressAfterEach) {
    // Five entries less the invalid row 1. The vanished file and the silence still count, since
    // their failure shows only once they are analysed: 4 = 2 tuned + 1 unreadable + 1 without
    // pitch.
    EXPECT_EQ(CountAutoTuneCandidates(m_list), 4);
    std::vector<std::pair<int, int>> calls;
    const AutoTuneSummary s = AutoTuneAll(m_list, [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    });
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(s.total, 4);
    EXPECT_EQ(s.done, 4);
    EXPECT_EQ(s.tuned, 2);
    EXPECT_EQ(s.unreadable, 1);
    EXPECT_EQ(s.noPitch, 1);
    EXPECT_FALSE(s.cancelled);
    EXPECT_EQ(At(0).m_nRootKey, 69);
    EXPECT_EQ(At(4).m_nRootKey, 83);
    for (int row : {1, 2, 3})
        EXPECT_EQ(Describe(At(row)), m_before[row]) << row;
}

TEST_F(AutoTuneList, ProgressCanStopTheRun) {
    // The callback runs after an entry is finished. Its first call has done = 1, so 1 < 1 is false
    // and the run ends there, with row 0 keeping its new key and row 4 never reached.
    const AutoTuneSummary s = AutoTuneAll(m_list, [](int done, int) { return done < 1; });
    EXPECT_EQ(s.done, 1);
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(At(0).m_nRootKey, 69);
    EXPECT_EQ(Describe(At(4)), m_before[4]);
}

TEST_F(AutoTuneList, RunWithoutCallbackAndEmptyList) {
    EXPECT_EQ(AutoTuneAll(m_list).tuned, 2);
    CSampleList empty;
    const AutoTuneSummary s = AutoTuneAll(empty, [](int, int) {
        ADD_FAILURE() << "no progress for an empty list";
        return true;
    });
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.done, 0);
}

TEST_F(AutoTuneList, F4RebuildsTheRowsWhetherOrNotTheEntryChanged) {
    const struct {
        int row;
        PitchResult result;
    } cases[] = {{0, PitchResult::kTuned},
                 {1, PitchResult::kNoEntry},
                 {2, PitchResult::kUnreadable},
                 {3, PitchResult::kNoPitch},
                 {9, PitchResult::kNoEntry}};
    for (const auto& c : cases) {
        // Taken anew for each case because the count keeps growing, also from AddFiles in the
        // set-up; exactly one rebuild per call is expected, even for row 9, which does not exist.
        const int rebuilds = m_view.m_nRebuilds;
        EXPECT_EQ(AutoTuneRow(m_list, c.row), c.result) << c.row;
        EXPECT_EQ(m_view.m_nRebuilds, rebuilds + 1) << c.row;
    }
    EXPECT_EQ(At(0).m_nRootKey, 69);
    for (int row : {1, 2, 3})
        EXPECT_EQ(Describe(At(row)), m_before[row]) << row;
}

// Which entries a run takes: all valid ones, or only those whose root key nobody chose; and whether a
// range wider than one key stays.
TEST_F(AutoTuneList, ChosenRootKeysAndWideRangesStayUnlessAsked) {
    // At gives const access, so the cast is needed to put the entries into a state that plain
    // intake of these files does not produce.
    auto& a = const_cast<SampleEntry&>(At(0));
    auto& c = const_cast<SampleEntry&>(At(4));
    a.m_eRootSource = SampleEntry::RootSource::File; // the file's own key
    a.m_nRootKey = 60;
    c.m_nLowKey = 70; // a range laid out by Auto Map
    c.m_nHighKey = 90;
    EXPECT_EQ(CountAutoTuneCandidates(m_list, AutoTuneScope::AllValid), 4);
    // Row 0 drops out because its root key came from the file, which leaves rows 2, 3 and 4.
    EXPECT_EQ(CountAutoTuneCandidates(m_list, AutoTuneScope::WithoutChosenRoot), 3);

    AutoTuneChoice choice;
    choice.scope = AutoTuneScope::WithoutChosenRoot;
    const AutoTuneSummary s = AutoTuneAll(m_list, {}, choice);
    EXPECT_EQ(s.total, 3);
    // Only row 4 yields a pitch among the three. Its root moves to 83 while the range 70 to 90
    // stays, because resetWideRanges was not set.
    EXPECT_EQ(s.tuned, 1);
    EXPECT_EQ(At(0).m_nRootKey, 60);
    EXPECT_EQ(At(4).m_nRootKey, 83);
    EXPECT_EQ(At(4).m_nLowKey, 70);
    EXPECT_EQ(At(4).m_nHighKey, 90);
    EXPECT_EQ(At(4).m_eRootSource, SampleEntry::RootSource::Tuned);
    // A tuned key was not chosen: the next narrow run takes it again.
    EXPECT_EQ(CountAutoTuneCandidates(m_list, AutoTuneScope::WithoutChosenRoot), 3);

    // With both options widened the same list gives the opposite outcome: row 0 loses its key 60
    // to the detected 69, and the range of row 4 shrinks from 70..90 to the single key 83.
    choice.scope = AutoTuneScope::AllValid;
    choice.resetWideRanges = true;
    EXPECT_EQ(AutoTuneAll(m_list, {}, choice).tuned, 2);
    EXPECT_EQ(At(0).m_nRootKey, 69);
    EXPECT_EQ(At(4).m_nLowKey, 83);
    EXPECT_EQ(At(4).m_nHighKey, 83);
}

} // namespace
