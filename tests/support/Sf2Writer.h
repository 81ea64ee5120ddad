#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

// A SoundFont 2 bank built field by field, so tests can make sound banks and broken ones alike.
struct Sf2Sample {
    std::string name;
    std::vector<int16_t> data; // empty: `frames` frames of a sine are written
    uint32_t frames = 0;
    uint32_t rate = 44100;
    uint8_t originalPitch = 60;
    int8_t pitchCorrection = 0;
    uint32_t loopStart = 0; // frames from the sample's start
    uint32_t loopEnd = 0;
    uint16_t type = 1; // 1 mono, 2 right, 4 left
    uint16_t link = 0;
    int64_t startShift = 0; // moves the recorded start and end, for samples outside the bank
};

struct Sf2Zone {
    int sample = 0; // -1: no sample, the instrument's global zone (first of its zones)
    int lowKey = 0, highKey = 127;
    int lowVel = 0, highVel = 127;
    int overridingRoot = -1;
    int fine = 0, coarse = 0;
    int sampleModes = 0; // 1: loops
    int loopStartOffset = 0, loopEndOffset = 0;
    std::vector<std::pair<uint16_t, int>> more; // further generators (operator, amount) before sampleID
};

struct Sf2Instrument {
    std::string name;
    std::vector<Sf2Zone> zones;
};

struct Sf2Preset {
    std::string name;
    uint16_t bank = 0, program = 0;
    std::vector<int> instruments; // one preset zone per instrument, over all keys
    int lowKey = 0, highKey = 127;
    int fine = 0;
    int globalLowKey = -1, globalHighKey = 127; // >= 0: a global preset zone with this key range
};

struct Sf2Bank {
    std::vector<Sf2Sample> samples;
    std::vector<Sf2Instrument> instruments;
    std::vector<Sf2Preset> presets;
    bool sm24 = false; // a sm24 chunk follows smpl: the low byte of each point is the point's index
};

// Writes the bank to `path`, the sample data in pieces (a bank of hundreds of MB needs little memory).
void WriteSf2(const std::string& path, const Sf2Bank& bank);

} // namespace kestrova::test
