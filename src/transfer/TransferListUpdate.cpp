#include "transfer/TransferListUpdate.h"

#include "samples/CSampleList.h"

void TakeUpSentEntry(CSampleList& list) {
    TakeUpSentEntries(list, 1);
}

void TakeUpSentEntries(CSampleList& list, size_t count) {
    if (list.m_sampleList.empty() || count == 0) return;
    for (; count > 0 && !list.m_sampleList.empty(); --count) {
        list.m_sampleList.pop_front();
        --list.m_nNextNumber;
    }
    if (list.m_sampleList.empty()) {
        list.m_nNextNumber = 1;
        return;
    }
    // Without a view no one reads the rows or the numbers before the batch ends, and FinishBatchList
    // numbers the rest again: renumbering here would go over the whole list for every sample.
    if (list.HasView()) list.RebuildRows();
}

void FinishBatchList(CSampleList& list) {
    list.RebuildRows();
    list.UpdateCounts(false);
}
