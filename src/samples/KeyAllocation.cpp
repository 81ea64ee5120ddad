#include "samples/KeyAllocation.h"

#include <algorithm>
#include <cstdint>

#include "samples/CSampleList.h"
#include "samples/NoteNames.h"
#include "samples/ValueRules.h"

int NextRootKey(int note, int step, bool bOnlyWhiteKeys) {
    int n = note;
    if (bOnlyWhiteKeys) {
        // 128 counts as not white and wraps to 0, so the walk always ends on a white key.
        do {
            // Steps at least once, so a white start key is never returned for itself: 60 passes 61
            // and gives 62.
            n = n + 1;
            if (n > kNoteMax) n = 0;
        } while (!IsWhiteKey(n));
    } else {
        n = n + step;
    }
    // Keeps the remainder instead of restarting at 0: 120 with step 12 gives 132, then 4. One
    // subtraction is enough because 127 plus the largest step, 24, is 151.
    if (n >= 128) n -= 128;
    return n;
}

void AllocateRootKeys(CSampleList& list, bool bResetAll, int note, int step, bool bOnlyWhiteKeys) {
    // The fields are validated before they get here; holding them again keeps every key within 0..127.
    int n = std::clamp(note, kNoteMin, kNoteMax);
    const int s = std::clamp(step, kStepMin, kStepMax);
    for (SampleEntry& entry : list.m_sampleList) {
        entry.m_nRootKey = static_cast<uint16_t>(n);
        entry.m_nLowKey = static_cast<uint16_t>(n);
        entry.m_nHighKey = static_cast<uint16_t>(n);
        entry.m_dFineCents = 0.0;
        entry.m_nFineSteps = 0;
        entry.m_eRootSource = SampleEntry::RootSource::Edited;
        entry.m_bEdited = true;
        // Advances after the entry is written, so the first one keeps the start note. Keys repeat
        // once the count has wrapped far enough, with step 1 from the 129th entry on.
        if (!bResetAll) n = NextRootKey(n, s, bOnlyWhiteKeys);
    }
    list.RebuildRows();
}

void Renumber(CSampleList& list, int startNote, int step, bool bOnlyWhiteKeys) {
    AllocateRootKeys(list, false, startNote, step, bOnlyWhiteKeys);
}

void ResetAll(CSampleList& list, int note) {
    // The step and the white-key flag are mere fillers, since a reset never advances the note.
    AllocateRootKeys(list, true, note, kStepMin, false);
}

CountModeControls ChooseCountMode(bool bOnlyWhiteKeys) {
    CountModeControls controls;
    controls.bWhiteKeysChecked = bOnlyWhiteKeys;
    controls.bStepChecked = !bOnlyWhiteKeys;
    controls.bStepEnabled = !bOnlyWhiteKeys;
    return controls;
}

SpinStep SpinStepFor(int delta) {
    // The sign is reversed: a negative change raises the field's value.
    if (delta < 0) return SpinStep::Up;
    if (delta > 0) return SpinStep::Down;
    return SpinStep::None;
}

void AllocateRootKeys(CSampleList& list, bool bResetAll, const AllocationFields& fields) {
    // Only the note field that belongs to the chosen action is read; the call below clamps both
    // numbers.
    const int note = ReadInt(bResetAll ? fields.resetNote : fields.startNote);
    AllocateRootKeys(list, bResetAll, note, ReadInt(fields.step), fields.bOnlyWhiteKeys);
}

std::string SpinField(const std::string& text, int delta, int min, int max) {
    switch (SpinStepFor(delta)) {
    case SpinStep::Up:
        return StepUp(text, max);
    case SpinStep::Down:
        return StepDown(text, min);
    case SpinStep::None:
        break;
    }
    return text;
}
