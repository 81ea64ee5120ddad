#include "samples/SampleLoop.h"

#include <algorithm>
#include <cmath>

namespace {

uint64_t Scale(uint64_t value, uint64_t from, uint64_t to) {
    return uint64_t(std::llround(double(value) * double(to) / double(from)));
}

uint32_t Held(uint64_t v) {
    return uint32_t(std::min<uint64_t>(v, UINT32_MAX));
}

} // namespace

LoopPoints ScaleLoop(LoopPoints loop, uint64_t sourceFrames, uint64_t outFrames) {
    if (sourceFrames == 0 || outFrames == 0) return LoopPoints{};
    if (sourceFrames == outFrames) return loop;
    LoopPoints out;
    // Ending at the last frame, or one past it (the whole-sample form): the same place in the new sample.
    if (loop.end + uint64_t(1) >= sourceFrames && loop.end <= sourceFrames) {
        out.end = Held(outFrames - (sourceFrames - loop.end));
        const uint64_t start = loop.start >= loop.end ? out.end : Scale(loop.start, sourceFrames, outFrames);
        out.start = Held(std::min<uint64_t>(start, out.end));
        if (out.start == out.end && loop.start < loop.end && out.start > 0) --out.start;
        return out;
    }
    const uint64_t start = Scale(loop.start, sourceFrames, outFrames);
    if (loop.end < loop.start) {
        // Not a loop anyone can play; keep it as wrong as it was so the list says so.
        out.start = Held(start);
        out.end = Held(Scale(loop.end, sourceFrames, outFrames));
        return out;
    }
    const uint64_t length =
        loop.end == loop.start ? 0
                               : std::max<uint64_t>(1, Scale(loop.end - loop.start, sourceFrames, outFrames));
    uint64_t end = start + length;
    // A loop inside the sample stays inside it.
    if (loop.end < sourceFrames && end > outFrames) end = outFrames;
    out.start = Held(start);
    out.end = Held(end);
    return out;
}

LoopPoints LoopFromMarkers(uint32_t startMarker, uint32_t endMarker) {
    LoopPoints loop;
    loop.start = startMarker;
    loop.end = endMarker > startMarker ? endMarker - 1 : endMarker;
    return loop;
}

bool ClampLoopEnd(LoopPoints& loop, uint32_t frames) {
    if (loop.end <= frames || loop.start >= frames) return false;
    loop.end = frames;
    return true;
}
