#pragma once

#include <cstdint>
#include <string>

#include "emulator/EmulatedSample.h"

namespace kestrova::test {

// A sample as the emulated sampler holds it: mono, 16 bits, 44.1 kHz, root 60, not looped, with the
// audio first + i * step, so that a sample mixed up with another shows.
inline EmulatedSample StoredMonoSample(uint32_t number, const std::string& name, uint32_t frames,
                                       int16_t first = 0, int16_t step = 7) {
    EmulatedSample s;
    s.number = number;
    s.bits = 16;
    s.channels = 1;
    s.period = 22675;
    s.length = frames;
    s.loopStart = 0;
    s.loopEnd = frames;
    s.loopControl = 1;
    s.pitch = 60;
    s.name = name;
    s.words.reserve(frames);
    for (uint32_t i = 0; i < frames; ++i)
        s.words.push_back(int16_t(first + int16_t(i * step)));
    return s;
}

} // namespace kestrova::test
