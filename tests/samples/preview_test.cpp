/*
 * Checks how F2 starts and stops the preview by reading the calls that reach a recording player.
 * OnPlayKey weighs the remembered m_nPlayingRow against whether the player still plays, so the
 * same key can start, stop or restart a sound. A row has to be chosen with OnItemSelected first,
 * unless a sound is already playing.
 */
#include "samples/SampleSorting.h"

#include "ListOpsFixture.h"

namespace listops_test {
namespace {

class PreviewTest : public ListOpsTest {
  protected:
    void SetUp() override { Load({MakeEntry("zero", 60), MakeEntry("one", 61), MakeEntry("two", 62)}); }
    // The calls of the player since the last look.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        // The swap empties the player's record, so each look sees just the calls made after the
        // previous one.
        calls.swap(player.calls);
        return calls;
    }
    using Calls = std::vector<std::string>;
};

TEST_F(PreviewTest, F2BeforeAnyRowWasChosenPlaysNothing) {
    list.OnPlayKey(0);
    EXPECT_EQ(list.m_nPlayingRow, -1);
    // A stop would be acceptable here; only a call beginning with "play" breaks the rule.
    for (const std::string& call : TakeCalls())
        EXPECT_EQ(call.rfind("play", 0), std::string::npos) << call;
}

TEST_F(PreviewTest, F2TogglesPlaybackOfTheCurrentRow) {
    list.OnItemSelected(0);
    list.OnPlayKey(0);
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "play /samples/zero.wav"}));
    EXPECT_EQ(list.m_nPlayingRow, 0);

    list.OnPlayKey(0); // still playing: stop
    EXPECT_EQ(TakeCalls(), (Calls{"stop"}));
    EXPECT_EQ(list.m_nPlayingRow, -1);

    list.OnPlayKey(0); // plays again
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "play /samples/zero.wav"}));

    // The remembered row is still 0, but with the player silent F2 plays it again, and without a
    // stop first.
    player.playing = false; // the file ended by itself
    list.OnPlayKey(0);
    EXPECT_EQ(TakeCalls(), (Calls{"play /samples/zero.wav"}));
    EXPECT_EQ(list.m_nPlayingRow, 0);
}

TEST_F(PreviewTest, F2OnAnotherRowStopsTheOldSoundAndPlaysTheNew) {
    list.OnItemSelected(2);
    list.OnPlayKey(2);
    TakeCalls();
    list.OnItemSelected(1);
    list.OnPlayKey(1);
    EXPECT_EQ(TakeCalls(), (Calls{"stop", "play /samples/one.wav"}));
    EXPECT_EQ(list.m_nPlayingRow, 1);
}

TEST_F(PreviewTest, RowWithoutEntryStartsNothingButCountsAsPlaying) {
    list.OnItemSelected(0);
    list.OnPlayKey(9);
    EXPECT_EQ(TakeCalls(), (Calls{"stop"}));
    EXPECT_EQ(list.m_nPlayingRow, 9);
}

TEST_F(PreviewTest, PlayingRowSurvivesARebuild) {
    list.OnItemSelected(1);
    list.OnPlayKey(1);
    // Sorting by name moves "one" from row 1 to row 0. m_nPlayingRow stays 1: it is a row index
    // and does not follow the entry.
    SortEntries(list, SortKey::Name);
    EXPECT_EQ(list.m_nPlayingRow, 1);
    EXPECT_TRUE(player.playing);
    TakeCalls();
    list.OnPlayKey(1); // the sound still plays, so F2 stops it even without a chosen row
    EXPECT_EQ(TakeCalls(), (Calls{"stop"}));
}

TEST(PreviewWithoutPlayerTest, F2WithoutPlayerKeepsState) {
    RecordingView view;
    CSampleList list(&view, nullptr);
    list.m_sampleList.push_back(MakeEntry("a", 60));
    list.RebuildRows();
    list.OnItemSelected(0);
    list.OnPlayKey(0);
    EXPECT_EQ(list.m_nPlayingRow, 0);
    list.OnPlayKey(0); // nothing can be playing
    EXPECT_EQ(list.m_nPlayingRow, 0);
}

} // namespace
} // namespace listops_test
