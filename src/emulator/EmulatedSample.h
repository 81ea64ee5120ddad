#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One sample as the emulated sampler took it in: the Sample Header's fields as received and the
// 16-bit words of all Data Packets (channels interleaved).
struct EmulatedSample {
    uint32_t number = 0;
    uint8_t bits = 0;
    uint8_t channels = 0;
    uint32_t period = 0; // nanoseconds
    uint32_t length = 0; // words per channel, as announced
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint8_t loopControl = 0;
    uint8_t pitch = 0;    // byte 32: the root key
    int16_t fraction = 0; // bytes 34-35: fine tune in cents
    std::string name;     // control characters replaced by '?'
    std::vector<int16_t> words;
    uint32_t packetLength = 0; // the length Begin Sample Transfer used
    uint32_t packets = 0;
    // Set over MIDI only (SMDI carries no key range): -1 and 128 make that end follow the original key.
    int16_t keyLow = -1;
    int16_t keyHigh = 128;

    // Frames kept (fewer than length when the sampler lost the tail).
    uint32_t Frames() const { return channels == 0 ? 0 : uint32_t(words.size() / channels); }
};
