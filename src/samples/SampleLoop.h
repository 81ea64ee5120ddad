#pragma once

#include <cstdint>

// The first loop of a sample: start and end frame as a smpl chunk and the Sample Header hold them. The
// end is the loop's last frame, so a loop holds end - start + 1 frames. An end equal to the frame count
// (one past the last frame) is read as ending at the last frame.
struct LoopPoints {
    uint32_t start = 0;
    uint32_t end = 0;
};

// The loop of a sample of `sourceFrames` frames, moved onto the same sample resampled to `outFrames`:
// the length end - start + 1 is scaled (at least one frame), then placed from the scaled start, so the
// loop keeps its pitch. A loop that ends at the last frame (or one past it) ends at the new last frame; a
// loop inside the sample stays inside it; a loop that runs past the end is scaled like any other and is
// clamped where the sample is read.
LoopPoints ScaleLoop(LoopPoints loop, uint64_t sourceFrames, uint64_t outFrames);

// AIFF markers lie between frames: the end marker is the position after the loop's last frame.
LoopPoints LoopFromMarkers(uint32_t startMarker, uint32_t endMarker);

// A loop whose end lies past the last of `frames` frames ends at the last frame instead (never on the
// zero frames that may follow the audio); true when it was moved. A loop that starts there or later is
// left alone.
bool ClampLoopEnd(LoopPoints& loop, uint32_t frames);
