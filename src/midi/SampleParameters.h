#pragma once

#include <cstdint>

#include "midi/SamplerIdentity.h"
#include "midi/YamahaParameterMessages.h"

// Where a sample object's parameters sit in a model's object-edit table, and their ranges.
struct SampleParameter {
    const char* name;
    yamaha::ParameterNumber number; // P1 to P6; P positions the table leaves unused are sent as 00
    uint8_t size;                   // internal bytes: 1 (UC/SC), 2 (US), 4 (UL)
    bool isSigned;
    int32_t min;
    int32_t max;
};

struct SampleParameterLayout {
    SampleParameter keyLow;      // -1: follows the original key ("=Orig")
    SampleParameter keyHigh;     // 128: follows the original key
    SampleParameter originalKey; // P3 = 0: the left channel or a mono sample
    SampleParameter fineTune;
};

// The layout of the model, or null when the model's object-edit numbers are not documented (A3000).
const SampleParameterLayout* SampleLayout(MidiSamplerModel model);
