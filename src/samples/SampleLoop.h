#pragma once

#include <cstdint>

// The first loop of a sample: start and end frame as a smpl chunk and the Sample Header hold them.
// An end equal to the frame count (one past the last frame) stands for a loop over the whole sample,
// as the list has always read it.
struct LoopPoints {
    uint32_t start = 0;
    uint32_t end = 0;
};

// The loop of a sample of `sourceFrames` frames, moved onto the same sample resampled to `outFrames`:
// the start is scaled, then the length (at least one frame), so rounding never pulls start and end
// apart or together. A loop that ends at the last frame (or one past it) ends there again; a loop that
// runs past the end is scaled like any other and is clamped where the sample is read.
LoopPoints ScaleLoop(LoopPoints loop, uint64_t sourceFrames, uint64_t outFrames);

// AIFF markers lie between frames: the end marker is the position after the loop's last frame.
LoopPoints LoopFromMarkers(uint32_t startMarker, uint32_t endMarker);

// A loop whose end runs past the last of `frames` frames ends at the end of the sample instead, as the
// resampled path always did; true when it was moved. A loop that starts there or later is left alone.
bool ClampLoopEnd(LoopPoints& loop, uint32_t frames);
