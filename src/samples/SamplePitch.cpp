#include "samples/SamplePitch.h"

#include <cmath>

#include "samples/NoteNames.h"

namespace {
constexpr double kFractionUnits = 4294967296.0; // 2^32 per semitone
constexpr double kStepsPerCent = 128.0 / 150.0;

// A writer meant a value in hundredths of a cent (what the Fine cell shows) and rounded it to the
// fraction's grid of 100/2^32 cent, up or down as it chose: the value within one step of a hundredth is
// that hundredth, so the cell, the header and every other reading agree whichever way it rounded.
double OnHundredths(double cents) {
    const double hundredths = std::round(cents * 100.0) / 100.0;
    return std::fabs(hundredths - cents) <= 100.0 / kFractionUnits ? hundredths : cents;
}
} // namespace

double SmplFractionCents(uint32_t fraction) {
    // fraction * 100 needs 39 bits and the division is by a power of two: both exact in a double.
    return double(fraction) * 100.0 / kFractionUnits;
}

uint32_t SmplFractionFromCents(double cents) {
    if (!(cents > 0.0)) return 0;
    const double units = std::round(cents * kFractionUnits / 100.0);
    return units >= kFractionUnits ? 0xFFFFFFFFu : uint32_t(units);
}

SamplePitch PitchFromSmpl(uint32_t unityNote, uint32_t pitchFraction) {
    SamplePitch pitch;
    pitch.rootKey = uint16_t(unityNote & 0xFFFF);
    const double above = OnHundredths(SmplFractionCents(pitchFraction));
    if (above <= 50.0 || pitch.rootKey >= 127) {
        pitch.fineCents = above == 0.0 ? 0.0 : -above;
    } else {
        pitch.rootKey = uint16_t(pitch.rootKey + 1);
        pitch.fineCents = 100.0 - above;
    }
    return pitch;
}

SamplePitch PitchFromSmpl(uint32_t unityNote, uint32_t pitchFraction, int writtenRootKey) {
    const SamplePitch plain = PitchFromSmpl(unityNote, pitchFraction);
    if (writtenRootKey < 0 || writtenRootKey > 127 || unityNote > 127) return plain;
    // Exact: whole cents and a fraction that is a multiple of 2^-30 cent fit a double.
    const double fine = double(writtenRootKey) * 100.0 -
                        (double(unityNote) * 100.0 + OnHundredths(SmplFractionCents(pitchFraction)));
    if (fine < -100.0 || fine > 100.0) return plain;
    SamplePitch pitch;
    pitch.rootKey = uint16_t(writtenRootKey);
    pitch.fineCents = fine == 0.0 ? 0.0 : fine;
    return pitch;
}

SmplPitchFields SmplFromPitch(int rootKey, double fineCents) {
    if (!std::isfinite(fineCents)) fineCents = 0.0;
    // Where the sample itself lies, in cents above key 0.
    double total = double(rootKey) * 100.0 - fineCents;
    if (total < 0.0) total = 0.0;
    const double top = 127.0 * 100.0 + 100.0;
    if (total >= top) total = top;
    SmplPitchFields out;
    double unity = std::floor(total / 100.0);
    double above = total - unity * 100.0;
    uint32_t fraction = SmplFractionFromCents(above);
    // A fraction that rounds up to a whole semitone is the next unity note.
    if (above > 0.0 && std::round(above * kFractionUnits / 100.0) >= kFractionUnits) {
        unity += 1.0;
        fraction = 0;
    }
    if (unity > 127.0) {
        unity = 127.0;
        fraction = 0xFFFFFFFFu;
    }
    out.unityNote = uint32_t(unity);
    out.pitchFraction = fraction;
    return out;
}

int16_t HeaderFineCents(double cents) {
    if (!std::isfinite(cents)) return 0;
    if (cents >= 32767.0) return 32767;
    if (cents <= -32768.0) return -32768;
    // What the Fine cell shows, to the hundredth, then the whole cent: +0.4999 shows +0.50 and sends +1.
    return int16_t(RoundHalfAway(std::round(cents * 100.0) / 100.0));
}

int32_t FineSteps(double cents) {
    if (!std::isfinite(cents)) return 0;
    return int32_t(RoundHalfAway(cents * kStepsPerCent));
}
