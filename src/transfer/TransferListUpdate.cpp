/*
 * Takes sent entries off the front of the list and refreshes its rows.
 */
#include "transfer/TransferListUpdate.h"

#include "samples/CSampleList.h"

void TakeUpSentEntry(CSampleList& list) {
    if (list.m_sampleList.empty()) return;
    list.m_sampleList.pop_front();
    if (list.m_sampleList.empty()) {
        list.m_nNextNumber = 1;
        return;
    }
    // With 4 as the next number, it becomes 3.
    --list.m_nNextNumber;
    list.RebuildRows();
}

void FinishBatchList(CSampleList& list) {
    list.RebuildRows();
    list.UpdateCounts(false);
}
