#pragma once

#include <string>
#include <vector>

#include "instrument/InstrumentOptions.h"
#include "instrument/InstrumentRegion.h"

struct SoundFontPreset {
    int m_nBank = 0;
    int m_nProgram = 0;
    std::string m_strName;
    int m_nZones = 0; // sample zones over all of its instruments
};

struct SoundFontListing {
    bool m_bRead = false;
    std::string m_strError; // why the bank cannot be read
    std::vector<SoundFontPreset> m_presets; // by bank, then program
    std::vector<std::string> m_notes;       // what the bank's structure made the reader do
};

// The presets of a SoundFont 2 bank, without reading its sample data, ordered by bank and program.
SoundFontListing ListSoundFontPresets(const std::string& path);

// One preset's zones as regions (options.m_strPreset: its name or BANK:PROGRAM; may be empty when the bank
// holds one preset). Each zone's sample is written as a 16-bit WAV into the cache folder, read from the
// bank in pieces, so a bank of hundreds of MB is never held in memory.
InstrumentContent ReadSoundFontPreset(const std::string& path, const InstrumentOptions& options);
