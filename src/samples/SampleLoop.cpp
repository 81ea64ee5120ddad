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
    if (loop.end < loop.start) {
        // Not a loop anyone can play; keep it as wrong as it was so the list says so.
        out.start = Held(Scale(loop.start, sourceFrames, outFrames));
        out.end = Held(Scale(loop.end, sourceFrames, outFrames));
        return out;
    }
    // One past the last frame is the common way of writing a loop to the end.
    if (loop.end == sourceFrames && loop.start < loop.end) --loop.end;
    // The end is the loop's last frame: the loop holds end - start + 1 frames, and that length is what
    // the ear hears as the pitch of a single-cycle loop.
    const uint64_t length =
        std::max<uint64_t>(1, Scale(uint64_t(loop.end) - loop.start + 1, sourceFrames, outFrames));
    const uint64_t last = outFrames - 1;
    if (loop.end >= sourceFrames) {
        // Runs past the end: scaled like any other, clamped (and said) where the sample is read.
        const uint64_t start = Scale(loop.start, sourceFrames, outFrames);
        out.start = Held(start);
        out.end = Held(start + length - 1);
        return out;
    }
    // A loop that ends at the last frame ends there again; one inside the sample stays inside it, keeping
    // its length rather than its start where the two disagree.
    uint64_t end = loop.end + uint64_t(1) == sourceFrames
                       ? last
                       : Scale(loop.start, sourceFrames, outFrames) + length - 1;
    end = std::min(end, last);
    out.end = Held(end);
    out.start = Held(end + 1 >= length ? end + 1 - length : 0);
    return out;
}

LoopPoints LoopFromMarkers(uint32_t startMarker, uint32_t endMarker) {
    LoopPoints loop;
    loop.start = startMarker;
    loop.end = endMarker > startMarker ? endMarker - 1 : endMarker;
    return loop;
}

bool ClampLoopEnd(LoopPoints& loop, uint32_t frames) {
    if (frames == 0 || loop.end < frames || loop.start >= frames) return false;
    loop.end = frames - 1;
    return true;
}
