#pragma once

#include <string>

#include "samples/ValueRules.h"

class CSampleList;

// Ranges and start texts of the three note fields of the "Allocate Root Notes" group.
inline constexpr int kNoteMin = 0;
inline constexpr int kNoteMax = 127;
inline constexpr int kStepMin = 1;
inline constexpr int kStepMax = 24;
inline constexpr const char* kInitialStartNoteText = "60"; // edit 1028
inline constexpr const char* kInitialStepText = "1";       // edit 1015
inline constexpr const char* kInitialResetNoteText = "60"; // edit 1014

// Gives every entry, valid or not, a root key with a key range of that key alone and no fine tune,
// then rebuilds the rows. Reset All gives all entries `note`; Renumber counts up from it by `step`
// or over the white keys, wrapping from 127 to 0. The first entry always gets `note` itself.
// `note` is held to 0..127 and `step` to 1..24, the ranges of their fields.
void AllocateRootKeys(CSampleList& list, bool bResetAll, int note, int step, bool bOnlyWhiteKeys);

// The texts of the three fields and the white-key radio as the page holds them.
struct AllocationFields {
    std::string startNote = kInitialStartNoteText; // edit 1028
    std::string step = kInitialStepText;           // edit 1015
    std::string resetNote = kInitialResetNoteText; // edit 1014
    bool bOnlyWhiteKeys = false;                   // radio 1032
};
// The same, reading the note of edit 1014 (Reset All) or 1028 (Renumber) and the step from the texts.
void AllocateRootKeys(CSampleList& list, bool bResetAll, const AllocationFields& fields);

// Button 1037: Renumber from the start note (edit 1028) with the step (edit 1015) or the white keys.
void Renumber(CSampleList& list, int startNote, int step, bool bOnlyWhiteKeys);
// Button 1042: Reset All to the note of edit 1014.
void ResetAll(CSampleList& list, int note);

// The key Renumber gives the entry after the one that got `note`.
int NextRootKey(int note, int step, bool bOnlyWhiteKeys);

// Captions of the buttons 1037 and 1042 for the notes in their fields ("Renumber - Start Note: C3").
std::string RenumberCaption(int startNote);
std::string ResetAllCaption(int note);

// The radio pair 1032 "Only White Keys" / 1033 "Step" and the step field 1015 with its spin 1030.
struct CountModeControls {
    bool bWhiteKeysChecked = false;
    bool bStepChecked = true;
    bool bStepEnabled = true; // edit 1015 and spin 1030
};
// State after the radio of the given mode was clicked and is checked; also the start state (Step).
CountModeControls ChooseCountMode(bool bOnlyWhiteKeys);

// What a spin's position change does to its field: the up arrow reports a negative change.
enum class SpinStep { None, Up, Down };
SpinStep SpinStepFor(int delta);

// The change handlers of the fields (once the page is initialised): the field validated into its
// range, and for the two note fields the caption of their button.
struct NoteFieldUpdate {
    ValidateResult field;
    std::string caption;
};
NoteFieldUpdate StartNoteChanged(const std::string& text); // edit 1028 -> button 1037
NoteFieldUpdate ResetNoteChanged(const std::string& text); // edit 1014 -> button 1042
ValidateResult StepChanged(const std::string& text);       // edit 1015

// The text of a field after its spin reported `delta`: up raises by one up to `max`, down lowers by
// one down to `min`, no change leaves it. The pairs are 1029 -> 1028, 1030 -> 1015, 1031 -> 1014.
std::string SpinField(const std::string& text, int delta, int min, int max);
