#pragma once

#include <cstddef>

class CSampleList;

// The list changes of a batch, made by whoever owns the list on its own thread when the batch reports
// them: the sampler holds the first entry, so it leaves the list and the rest are renumbered.
void TakeUpSentEntry(CSampleList& list);
// The same for the first `count` entries at once, the rows rebuilt once (a window that fell behind a batch
// of short samples catches up in one step).
void TakeUpSentEntries(CSampleList& list, size_t count);
// The batch is over: the rows are rebuilt and the Transfer button shows the counts again.
void FinishBatchList(CSampleList& list);
