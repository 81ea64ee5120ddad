// The list as samples leave it during a batch: one at a time or several at once, with and without a view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransferFixture.h"
#include "transfer/TransferListUpdate.h"

namespace {

// Five entries "s1".."s5", numbered and shown.
void Fill(CSampleList& list) {
    for (int i = 1; i <= 5; ++i) {
        SampleEntry e;
        e.m_strName = "s" + std::to_string(i);
        e.m_strPath = "/s" + std::to_string(i) + ".wav";
        e.m_bValid = 1;
        list.m_sampleList.push_back(e);
    }
    list.RebuildRows();
}

std::vector<std::string> Left(const CSampleList& list) {
    std::vector<std::string> out;
    for (const SampleEntry& e : list.m_sampleList)
        out.push_back(std::to_string(e.m_nNumber) + ":" + e.m_strName);
    return out;
}

TEST(TransferListUpdateTest, SentEntriesLeaveTheFrontAndTheRestAreNumberedFromOne) {
    const struct {
        std::vector<size_t> takes; // counts handed to TakeUpSentEntries, one call each
        std::vector<std::string> left;
        int nextNumber;
    } cases[] = {
        {{1}, {"1:s2", "2:s3", "3:s4", "4:s5"}, 5},
        {{3}, {"1:s4", "2:s5"}, 3},
        {{1, 1, 1}, {"1:s4", "2:s5"}, 3},
        {{2, 0}, {"1:s3", "2:s4", "3:s5"}, 4},
        {{5}, {}, 1},
        {{4, 9}, {}, 1}, // more reported than are left: the list is empty, nothing else happens
    };
    for (const auto& c : cases) {
        for (const bool withView : {true, false}) {
            SCOPED_TRACE(std::string(withView ? "view, " : "no view, ") + std::to_string(c.takes.size()));
            RecordingListView view;
            CSampleList list(withView ? &view : nullptr);
            Fill(list);
            for (size_t count : c.takes)
                TakeUpSentEntries(list, count);
            // With a view the rows follow at once; without one the numbers are set when the batch ends.
            if (withView && !c.left.empty()) {
                EXPECT_EQ(Left(list), c.left);
                EXPECT_EQ(view.rows, int(c.left.size()));
            }
            EXPECT_EQ(list.m_nNextNumber, c.nextNumber);
            FinishBatchList(list);
            EXPECT_EQ(Left(list), c.left);
            EXPECT_EQ(list.m_nNextNumber, c.nextNumber);
            if (withView) {
                EXPECT_EQ(view.rows, int(c.left.size()));
                EXPECT_EQ(view.caption, list.TransferCaption());
            }
        }
    }
}

} // namespace
