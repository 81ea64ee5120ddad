#include "pitch/AutoTune.h"

#include "base/CancelToken.h"

#include <vector>

#include "samples/CSampleList.h"

int CountAutoTuneCandidates(const CSampleList& list) {
    int count = 0;
    for (const SampleEntry& entry : list.m_sampleList) {
        if (entry.m_bValid == 1) ++count;
    }
    return count;
}

AutoTuneSummary AutoTuneAll(CSampleList& list, const AutoTuneProgress& progress) {
    // The rows are taken first, so the count and the detections cover the same entries.
    std::vector<int> rows;
    for (const SampleEntry& entry : list.m_sampleList) {
        if (entry.m_bValid == 1) rows.push_back(entry.m_nNumber - 1);
    }
    AutoTuneSummary summary;
    summary.total = static_cast<int>(rows.size());
    for (int row : rows) {
        switch (DetectPitch(list, row)) {
        case PitchResult::kTuned:
            ++summary.tuned;
            break;
        case PitchResult::kNoPitch:
            ++summary.noPitch;
            break;
        case PitchResult::kUnreadable:
            ++summary.unreadable;
            break;
        case PitchResult::kTooLong:
            ++summary.tooLong;
            break;
        case PitchResult::kNoEntry:
            break;
        }
        ++summary.done;
        if (progress && !progress(summary.done, summary.total)) {
            summary.cancelled = summary.done < summary.total;
            break;
        }
    }
    return summary;
}

PitchResult AutoTuneRow(CSampleList& list, int row) {
    const PitchResult result = DetectPitch(list, row);
    list.RebuildRows();
    return result;
}

AutoTuneSummary AutoTuneAll(CSampleList& list, const CancelToken& cancel,
                            const std::function<void(const OperationProgress&)>& progress) {
    return AutoTuneAll(list, [&](int done, int total) {
        OperationProgress p;
        p.item = done;
        p.itemCount = total;
        if (progress) progress(p);
        return !cancel.IsCancelled();
    });
}
