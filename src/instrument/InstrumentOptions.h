#pragma once

#include <string>

// How an instrument file is opened.
struct InstrumentOptions {
    int m_nLayer = 0;          // velocity layer where regions overlap only by velocity: 1 softest, 0 loudest
    std::string m_strPreset;   // SoundFont preset: its name or BANK:PROGRAM ("" when the bank has one)
    std::string m_strCacheDir; // where samples taken out of a SoundFont are written ("": the default)
};
