#pragma once

#include <cstdint>

struct SampleEntry;

// Gives the entry a loop (mode 1: none, 0: forward) and the zero tail that goes with it: the sampler
// loses the last four frames of a sample that is not looped over its whole length, so four zero frames
// follow the audio. A loop of all zeros is no loop; no loop spans the whole sample (0 to the frame count,
// the sampler's form for it); a forward loop's end is its last frame, and one that runs past the end ends
// at the last frame (m_nFileLoopEnd keeps where it ended).
// `fileType` is the loop type the file names (smpl: 0 forward, 1 ping-pong, 2 backward, 32 and up the
// maker's own): the sampler plays forward loops only, so every loop becomes a forward one and the entry
// keeps the type for the note that says so. A mode other than 0 and 1 is taken as such a type.
void SetEntryLoop(SampleEntry& entry, uint8_t mode, uint32_t start, uint32_t end, uint32_t fileType = 0);

// Loop types as a smpl chunk names them.
constexpr uint32_t kLoopTypeForward = 0;
constexpr uint32_t kLoopTypePingPong = 1;
constexpr uint32_t kLoopTypeBackward = 2;

// The loop control the Sample Header carries: 1 for no loop, 0 for a forward loop; never another.
uint8_t SamplerLoopControl(const SampleEntry& entry);

// The entry's frames without the zero tail.
uint32_t AudioFrames(const SampleEntry& entry);
