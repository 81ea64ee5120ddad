#pragma once

#include <cstdint>

#include "pitch/FrequencyToNote.h"

class CSampleList;
struct SampleEntry;

// What one detection did. Only kTuned changes the entry.
enum class PitchResult : uint8_t {
    kTuned = 0,      // root key, key range, note name and fine tune set from the detected pitch
    kNoEntry = 1,    // no valid entry has the requested number
    kUnreadable = 2, // the file cannot be opened, mapped or parsed, or the entry has no channels
    kNoPitch = 3,    // the strongest line lies below 2 Hz (silence, DC, no frames)
    kTooLong = 4,    // the sample is too long for the working buffers
};

// One sentence a person can read, for messages and the command line.
const char* PitchResultText(PitchResult result);

// The longest transform the detector takes on: 2^26 points (1 GiB of spectrum, 0.5 GiB of twiddles),
// more than a mono sample filling the largest sampler memory.
inline constexpr uint64_t kMaxTransformSize = uint64_t{1} << 26;

// Bytes the transform of n points works in: the spectrum and the twiddle table.
inline constexpr uint64_t TransformBytes(uint64_t n) {
    return n * 16 + (n >= 2 ? n / 2 : 1) * 16;
}

// The most the transform may take: a quarter of the physical memory, so that a long file is refused
// instead of driving the machine into swap (malloc under overcommit says yes to nearly anything).
// Without a figure from the system, the longest transform is allowed.
uint64_t PitchMemoryBudget();

struct PitchDetection {
    PitchResult result = PitchResult::kNoEntry;
    uint64_t transformSize = 0; // N
    uint64_t line = 0;          // strongest line at or below 16000 Hz (and at or below half the rate)
    double frequency = 0.0;     // R * line / N in Hz
    NoteMatch match;            // valid when result is kTuned
    int32_t fineSteps = 0;      // cents * 128/150, rounded half away from zero
};

// Analyses the WAV file of an entry (its path, rate, channels and lengths) without changing it.
// Ignores m_bValid; the file is mapped only during the call.
PitchDetection AnalyzePitch(const SampleEntry& entry);
// The same, refusing with kTooLong when the transform would need more than `memoryBudget` bytes.
PitchDetection AnalyzePitch(const SampleEntry& entry, uint64_t memoryBudget);

// Writes a kTuned detection into the entry: root key, low and high key (the low 16 bits of the note),
// note name, fine cents and steps. Anything else leaves the entry as it is.
// A key range wider than one key (laid out by Auto Map or by hand) stays unless keepWideRange is false.
void ApplyPitch(SampleEntry& entry, const PitchDetection& detection, bool keepWideRange = true);

// The first entry whose m_bValid is non-zero and whose m_nNumber is row + 1 gets its pitch detected
// and applied. Nothing else in the list changes; the caller rebuilds the rows.
PitchResult DetectPitch(CSampleList& list, int row, bool keepWideRange = true);
