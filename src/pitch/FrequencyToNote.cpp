/*
 * Rounds a frequency to whole semitones from 440 Hz, then derives note and cents from that rounded
 * pitch.
 */
#include "pitch/FrequencyToNote.h"

#include <cmath>
#include <cstdint>

#include "samples/NoteNames.h"

NoteMatch FrequencyToNote(double hz) {
    const double semitone = std::pow(2.0, 0.08333333333333333);
    const double oneOver440 = 0.0022727272727272726;
    // hz must be above 0 for the logarithm. 450 Hz is 0.39 semitones up: steps 0, note 69, cents
    // about -38.9.
    const auto steps = static_cast<int32_t>(RoundHalfAway(std::log(hz * oneOver440) / std::log(semitone)));
    NoteMatch match;
    match.noteFrequency = std::pow(semitone, static_cast<double>(steps)) * 440.0;
    match.note = static_cast<int32_t>(
                     RoundHalfAway(std::log(match.noteFrequency * oneOver440) / std::log(2.0) * 12.0)) +
                 69;
    const double p = match.noteFrequency;
    match.cents =
        p >= hz ? std::log(p / hz) / std::log(2.0) * 1200.0 : std::log(hz / p) / std::log(2.0) * -1200.0;
    return match;
}
