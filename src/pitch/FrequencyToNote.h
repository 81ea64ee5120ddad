#pragma once

// The equal-tempered note nearest to a frequency (A4 = 440 Hz = note 69).
struct NoteMatch {
    double noteFrequency = 0.0; // frequency of that note in Hz
    int note = 0;               // note number; below 0 or above 127 outside the MIDI range
    double cents = 0.0;         // correction from the frequency to the note; > 0: the pitch lies below it
};

NoteMatch FrequencyToNote(double hz);
