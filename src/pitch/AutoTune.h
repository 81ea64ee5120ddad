#pragma once

#include <functional>

#include "base/OperationProgress.h"
#include "pitch/PitchDetector.h"

class CancelToken;

class CSampleList;

// Called after each detection of a run with the number done so far and the total; returning false
// stops the run after that entry. It must not change the list.
using AutoTuneProgress = std::function<bool(int done, int total)>;

struct AutoTuneSummary {
    int total = 0;      // valid entries when the run started (m_bValid == 1), the dialog's count
    int done = 0;       // detections made; less than total only when the run was cancelled
    int tuned = 0;      // entries whose root key and fine tune were set
    int noPitch = 0;    // left unchanged: no line at or above 2 Hz
    int unreadable = 0; // left unchanged: the file could not be read
    int tooLong = 0;    // left unchanged: too long to analyse
    bool cancelled = false;
};

struct SampleEntry;

// Which samples a run of the dialog tunes. A root key read from the file or chosen by the user (typed,
// renumbered) is worth keeping, so the narrower choice leaves those alone.
enum class AutoTuneScope { AllValid, WithoutChosenRoot };

struct AutoTuneChoice {
    AutoTuneScope scope = AutoTuneScope::AllValid;
    bool resetWideRanges = false; // true: a range laid out by Auto Map shrinks to the new root key
};

// The root key came from the file's smpl chunk or from the user.
bool HasChosenRootKey(const SampleEntry& entry);

// Entries counted and processed by a run: those whose m_bValid equals 1 (and, for WithoutChosenRoot,
// whose root key was not chosen).
int CountAutoTuneCandidates(const CSampleList& list, AutoTuneScope scope = AutoTuneScope::AllValid);

// Detects the pitch of every valid entry, one detection per entry in list order, calling `progress`
// after each. Synchronous; keeps no state of its own. The caller rebuilds the rows afterwards
// (also after a cancelled run, since the entries done so far have changed).
AutoTuneSummary AutoTuneAll(CSampleList& list, const AutoTuneProgress& progress = {},
                            const AutoTuneChoice& choice = {});

// The same run as one blocking call of a long operation: Cancel is looked at after each detection,
// progress reports entry n of m. Runs on a worker thread in the desktop program (the list must not
// change meanwhile).
AutoTuneSummary AutoTuneAll(CSampleList& list, const CancelToken& cancel,
                            const std::function<void(const OperationProgress&)>& progress,
                            const AutoTuneChoice& choice = {});

// The F4 key: detects the pitch of one row, then rebuilds the rows whether or not the entry changed.
PitchResult AutoTuneRow(CSampleList& list, int row);
