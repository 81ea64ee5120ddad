#pragma once

#include <string>

#include "samples/ValueRules.h"

class CSampleList;

// Ranges and start texts of the three note fields of the "Allocate Root Notes" group.
inline constexpr int kNoteMin = 0;
inline constexpr int kNoteMax = 127;
inline constexpr int kStepMin = 1;
inline constexpr int kStepMax = 24;
inline constexpr const char* kInitialStartNoteText = "60"; // editStartNote
inline constexpr const char* kInitialStepText = "1";       // editStep
inline constexpr const char* kInitialResetNoteText = "60"; // editResetNote

// Gives every entry, valid or not, a root key with a key range of that key alone and no fine tune,
// then rebuilds the rows. Reset All gives all entries `note`; Renumber counts up from it by `step`
// or over the white keys, wrapping from 127 to 0. The first entry always gets `note` itself.
// `note` is held to 0..127 and `step` to 1..24, the ranges of their fields.
void AllocateRootKeys(CSampleList& list, bool bResetAll, int note, int step, bool bOnlyWhiteKeys);

// The texts of the three fields and the white-key radio as the page holds them.
struct AllocationFields {
    std::string startNote = kInitialStartNoteText; // editStartNote
    std::string step = kInitialStepText;           // editStep
    std::string resetNote = kInitialResetNoteText; // editResetNote
    bool bOnlyWhiteKeys = false;                   // radWhiteKeys
};
// The same, reading the note of editResetNote (Reset All) or editStartNote (Renumber) and the step from
// the texts.
void AllocateRootKeys(CSampleList& list, bool bResetAll, const AllocationFields& fields);

// btnRenumber: Renumber from the start note (editStartNote) with the step (editStep) or the white keys.
void Renumber(CSampleList& list, int startNote, int step, bool bOnlyWhiteKeys);
// btnResetAll: Reset All to the note of editResetNote.
void ResetAll(CSampleList& list, int note);

// The key Renumber gives the entry after the one that got `note`.
int NextRootKey(int note, int step, bool bOnlyWhiteKeys);

// The radio pair radWhiteKeys "Only White Keys" / radStep "Step" and the step field editStep with its
// spin spinStep.
struct CountModeControls {
    bool bWhiteKeysChecked = false;
    bool bStepChecked = true;
    bool bStepEnabled = true; // editStep and spinStep
};
// State after the radio of the given mode was clicked and is checked; also the start state (Step).
CountModeControls ChooseCountMode(bool bOnlyWhiteKeys);

// What a spin's position change does to its field: the up arrow reports a negative change.
enum class SpinStep { None, Up, Down };
SpinStep SpinStepFor(int delta);

// The text of a field after its spin reported `delta`: up raises by one up to `max`, down lowers by
// one down to `min`, no change leaves it. The pairs are spinStartNote -> editStartNote, spinStep ->
// editStep, spinResetNote -> editResetNote.
std::string SpinField(const std::string& text, int delta, int min, int max);
