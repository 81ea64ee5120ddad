/*
 * Runs pitch detection over a sample list and tallies the outcomes. Candidate rows are collected
 * first, then DetectPitch finds each entry again by number and changes it in place. The
 * cancellable overload folds its token and progress callback into the bool callback of the other
 * one. Batch runs leave rebuilding the rows to the caller; the single-row call does it itself.
 */
#include "pitch/AutoTune.h"

#include "base/CancelToken.h"

#include <vector>

#include "samples/CSampleList.h"

namespace {
bool IsCandidate(const SampleEntry& entry, AutoTuneScope scope) {
    if (entry.m_bValid != 1) return false;
    return scope == AutoTuneScope::AllValid || !HasChosenRootKey(entry);
}
} // namespace

bool HasChosenRootKey(const SampleEntry& entry) {
    return entry.m_eRootSource == SampleEntry::RootSource::File ||
           entry.m_eRootSource == SampleEntry::RootSource::Edited;
}

int CountAutoTuneCandidates(const CSampleList& list, AutoTuneScope scope) {
    int count = 0;
    for (const SampleEntry& entry : list.m_sampleList) {
        if (IsCandidate(entry, scope)) ++count;
    }
    return count;
}

AutoTuneSummary AutoTuneAll(CSampleList& list, const AutoTuneProgress& progress,
                            const AutoTuneChoice& choice) {
    // The rows are taken first, so the count and the detections cover the same entries.
    std::vector<int> rows;
    for (const SampleEntry& entry : list.m_sampleList) {
        // DetectPitch looks for m_nNumber equal to row + 1, so number 5 is passed as row 4.
        if (IsCandidate(entry, choice.scope)) rows.push_back(entry.m_nNumber - 1);
    }
    AutoTuneSummary summary;
    summary.total = static_cast<int>(rows.size());
    for (int row : rows) {
        switch (DetectPitch(list, row, !choice.resetWideRanges)) {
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
        // Still counted in done below, so the four tallies can add up to less than done.
        case PitchResult::kNoEntry:
            break;
        }
        ++summary.done;
        if (progress && !progress(summary.done, summary.total)) {
            // A stop requested after the last entry is no cancellation: 5 of 5 gives false, 3 of 5
            // true.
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
                            const std::function<void(const OperationProgress&)>& progress,
                            const AutoTuneChoice& choice) {
    return AutoTuneAll(
        list,
        [&](int done, int total) {
            OperationProgress p;
            p.item = done;
            p.itemCount = total;
            if (progress) progress(p);
            // Read only after a detection, so a token cancelled beforehand still lets the first
            // candidate be processed.
            return !cancel.IsCancelled();
        },
        choice);
}
