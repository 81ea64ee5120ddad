#pragma once

#include <cstdint>

struct SampleEntry;

// Gives the entry a loop (mode 1: none, 0: forward) and the zero tail that goes with it: the sampler
// loses the last four frames of a sample that is not looped over its whole length, so four zero frames
// follow the audio. A loop of all zeros is no loop; no loop spans the whole sample (0 to the frame count,
// the sampler's form for it); a forward loop's end is its last frame, and one that runs past the end ends
// at the last frame (m_nFileLoopEnd keeps where it ended).
void SetEntryLoop(SampleEntry& entry, uint8_t mode, uint32_t start, uint32_t end);

// The entry's frames without the zero tail.
uint32_t AudioFrames(const SampleEntry& entry);
