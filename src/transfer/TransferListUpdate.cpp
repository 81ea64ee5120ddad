#include "transfer/TransferListUpdate.h"

#include "samples/CSampleList.h"

void TakeUpSentEntry(CSampleList& list) {
    if (list.m_sampleList.empty()) return;
    list.m_sampleList.pop_front();
    if (list.m_sampleList.empty()) {
        list.m_nNextNumber = 1;
        return;
    }
    --list.m_nNextNumber;
    // Without a view no one reads the rows or the numbers before the batch ends, and FinishBatchList
    // numbers the rest again: renumbering here would go over the whole list for every sample.
    if (list.HasView()) list.RebuildRows();
}

void FinishBatchList(CSampleList& list) {
    list.RebuildRows();
    list.UpdateCounts(false);
}
