// The Sample Transfer page without its window: what is enabled, what Undo would undo, what the status
// line says, which row is chosen, and when the list holds work that is not saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "transfer/ITransferObserver.h"
#include "transferpage/CTransferPageModel.h"

namespace {

SampleEntry Entry(const std::string& name, uint16_t root, bool valid = true) {
    SampleEntry e;
    e.m_strName = name;
    e.m_nRootKey = e.m_nLowKey = e.m_nHighKey = root;
    e.m_bValid = valid ? 1 : 0;
    e.m_strPath = "/samples/" + name + ".wav";
    e.m_nSampleRate = 44100;
    e.m_nChannels = 1;
    e.m_nBitsPerSample = 16;
    e.m_nLoopMode = 1;
    return e;
}

class TransferPageModelTest : public ::testing::Test {
  protected:
    void Load(const std::vector<SampleEntry>& entries) {
        model.List().m_sampleList.assign(entries.begin(), entries.end());
        model.List().RebuildRows();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const SampleEntry& e : model.Entries())
            names.push_back(e.m_strName);
        return names;
    }
    CTransferPageModel model;
};

TEST_F(TransferPageModelTest, WhatIsEnabledFollowsTheWorkThatHoldsTheList) {
    Load({Entry("a", 60), Entry("b", 62)});
    model.List().OnItemSelected(1);
    model.Renumber(48, 1, false); // something to undo; the rebuild forgets the chosen row
    model.List().OnItemSelected(0);
    struct Case {
        PageWork work;
        bool list, intake, tools, transfer, eraseRow, undo;
    };
    const Case cases[] = {
        {PageWork::None, true, true, true, true, true, true},
        {PageWork::Converting, false, false, true, false, true, false},
        {PageWork::OpeningInstrument, false, false, false, false, false, false},
        {PageWork::FindingStart, false, false, false, false, false, false},
        {PageWork::Sending, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.work));
        model.SetWork(c.work);
        const PageControls controls = model.Controls();
        EXPECT_EQ(controls.list, c.list);
        EXPECT_EQ(controls.intake, c.intake);
        EXPECT_EQ(controls.tools, c.tools);
        EXPECT_EQ(controls.transfer, c.transfer);
        EXPECT_EQ(controls.eraseRow, c.eraseRow);
        EXPECT_EQ(controls.undo, c.undo);
        EXPECT_EQ(controls.stepField, c.tools);
    }
    model.SetWork(PageWork::None);
    model.SetWhiteKeys(true);
    EXPECT_FALSE(model.Controls().stepField);
    model.SetVisible(false); // Ctrl+Z on another page leaves the list alone
    EXPECT_FALSE(model.Controls().undo);
}

TEST_F(TransferPageModelTest, TransferWaitsForAListOfValidEntriesOnly) {
    EXPECT_FALSE(model.Controls().transfer); // empty
    Load({Entry("a", 60), Entry("bad", 60, false)});
    EXPECT_FALSE(model.Controls().transfer);
    model.EraseInvalid();
    EXPECT_TRUE(model.Controls().transfer);
    EXPECT_EQ(model.Status(), "Erased 1 invalid sample(s)");
}

TEST_F(TransferPageModelTest, EachStepIsNamedSaidAndUndoneInTurn) {
    Load({Entry("b", 60), Entry("a", 64), Entry("c", 62)});
    struct Step {
        std::function<void()> run;
        const char* name;
        const char* status;
    };
    const Step steps[] = {
        {[&] { model.Renumber(48, 2, false); }, "Renumber", "Renumbered 3 sample(s) from C2"},
        {[&] { model.ResetAll(61); }, "Reset All", "Root key of 3 sample(s) set to C#3"},
        {[&] { model.Sort(SelectSortKey(SortKey::Name)); }, "Sort", "Sorted 3 sample(s) by name"},
        {[&] { model.AutoMap(); }, "Auto Map", "Auto Map: the key ranges of 3 sample(s) cover the keyboard"},
        {[&] {
             model.List().OnItemSelected(1);
             model.EraseRow();
         },
         "Erase Nr. 2", "Erased Nr. 2 (b)"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(model.History().UndoName(), step.name);
        EXPECT_EQ(model.Status(), step.status);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(model.Status(), "Undone: Erase Nr. 2");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(model.History().RedoName(), "Erase Nr. 2");
    ASSERT_TRUE(model.Redo());
    EXPECT_EQ(model.Status(), "Done again: Erase Nr. 2");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    // A step that changes nothing is not kept.
    model.Sort(SelectSortKey(SortKey::Name));
    EXPECT_EQ(model.History().UndoName(), "Erase Nr. 2");
}

TEST_F(TransferPageModelTest, EditedEntriesMakeEraseAllAskAndTheDeclineSaysSo) {
    Load({Entry("a", 60), Entry("b", 62)});
    EXPECT_FALSE(model.EraseAllAsks());
    CellUpdate results[4];
    model.CellEdited(0, 1, "Piano", results);
    EXPECT_EQ(model.Status(), "Nr. 1 is named Piano");
    EXPECT_EQ(model.History().UndoName(), "Edit Name of Nr. 1");
    EXPECT_TRUE(model.EraseAllAsks());
    model.EraseAllDeclined();
    EXPECT_EQ(model.Status(), "Nothing erased");
    model.EraseAll();
    EXPECT_EQ(model.Status(), "Erased all 2 sample(s)");
    EXPECT_TRUE(model.Entries().empty());
}

TEST_F(TransferPageModelTest, AnEmptiedListIsUnsavedWorkOnlyWhenAFileHoldsWhatItHad) {
    Load({Entry("a", 60)});
    model.SetInstrument("/kits/kit2.sfz", true);
    EXPECT_FALSE(model.HasUnsavedWork());
    model.EraseAll();
    EXPECT_TRUE(model.HasUnsavedWork());
    EXPECT_EQ(model.UnsavedWorkText(), "the list was emptied; kit2.sfz still holds what was saved");
    model.MarkSaved();
    EXPECT_FALSE(model.HasUnsavedWork());

    CTransferPageModel fresh; // no file: an emptied list loses nothing
    fresh.List().m_sampleList.push_back(Entry("a", 60));
    fresh.KeepStep({}, "Add 1 File");
    EXPECT_TRUE(fresh.HasUnsavedWork());
    EXPECT_EQ(fresh.UnsavedWorkText(), "1 sample(s) in the list");
    fresh.EraseAll();
    EXPECT_FALSE(fresh.HasUnsavedWork());
}

TEST_F(TransferPageModelTest, AddedFilesSayWhatCameTwiceAndWhatCouldNotBeRead) {
    kestrova::test::TempDir dir;
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16({1, 2, 3, 4});
    const std::string kick = dir.File("Kick.wav");
    kestrova::test::WriteFile(kick, kestrova::test::BuildWav(layout));
    model.AddReadFiles({kick, dir.File("gone.wav")});
    EXPECT_EQ(model.Status(), "1 file added; 1 file could not be read: gone.wav");
    EXPECT_EQ(model.History().UndoName(), "Add 1 File");
    model.AddReadFiles({kick});
    EXPECT_EQ(model.Status(), "1 file added; 1 file is in the list already; added again");
    const std::string kick2 = dir.File("Kick.WAV"); // another file the sampler would also call "Kick"
    kestrova::test::WriteFile(kick2, kestrova::test::BuildWav(layout));
    model.AddReadFiles({kick2});
    EXPECT_NE(model.Status().find("same name on the sampler"), std::string::npos) << model.Status();
}

TEST_F(TransferPageModelTest, TheBatchSaysHowItWentAndUndoPutsTheSentEntriesBack) {
    Load({Entry("a", 60), Entry("b", 62), Entry("c", 64)});
    struct Case {
        BatchOutcome outcome;
        std::vector<int> sent;
        int remaining;
        const char* status;
    };
    const Case cases[] = {
        {BatchOutcome::Completed,
         {1, 2, 3},
         0,
         "3 samples sent to Yamaha A3000 at 0:5:0 as numbers 1\u20133 in 7 s"},
        {BatchOutcome::Completed, {14}, 0, "1 sample sent to Yamaha A3000 at 0:5:0 as number 14 in 7 s"},
        {BatchOutcome::Cancelled,
         {3, 5},
         1,
         "Cancelled after sample 3 of 3; 1 remain in the list; 2 sent as numbers 3, 5"},
        {BatchOutcome::Failed, {}, 3, "Stopped at sample 1 of 3; 3 remain in the list"},
    };
    for (const Case& c : cases) {
        model.BatchStarted("Yamaha A3000", "0:5:0");
        BatchResult result;
        result.outcome = c.outcome;
        for (int number : c.sent)
            result.sent.push_back(SentSample{number, "", ""});
        result.remaining = c.remaining;
        EXPECT_EQ(model.BatchStatus(result, 7), c.status);
    }
    model.BatchStarted("Yamaha A3000", "0:5:0");
    model.List().m_sampleList.clear(); // the batch took them all up
    BatchResult result;
    result.outcome = BatchOutcome::Completed;
    result.sent = {SentSample{1, "", ""}};
    model.BatchEnded(result, 1);
    EXPECT_EQ(model.History().UndoName(), "Transfer (put the sent entries back into the list)");
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
