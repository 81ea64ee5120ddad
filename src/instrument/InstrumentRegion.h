#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One region of an instrument file as the list can hold it: a sample file, its pitch, key range and loop.
// Fields left unset keep what the sample file itself says.
struct InstrumentRegion {
    enum class Loop { FromFile, None, Forward, Backward };

    std::string m_strSample; // the audio file, as a full path
    std::string m_strSource; // the file it was converted from, when the instrument says so ("": none)
    std::string m_strName;   // "": the sample's file name
    bool m_bRootSet = false;
    int m_nRootKey = 60;
    int m_nTranspose = 0; // semitones playback moves the sample up
    bool m_bFineSet = false;
    double m_dFineCents = 0.0; // what playback applies; positive raises
    int m_nLowKey = 0;
    int m_nHighKey = 127;
    int m_nLowVelocity = 0;
    int m_nHighVelocity = 127;
    Loop m_eLoop = Loop::FromFile;
    bool m_bLoopPointsSet = false;
    uint32_t m_nLoopStart = 0;
    uint32_t m_nLoopEnd = 0; // the loop's last frame, as everywhere
    std::string m_strWhere;  // "kit.sfz:12", for messages
    std::string m_strOrigin; // the bank and preset the sample was taken out of ("": none)
    // What the list's Path cell shows for a sample that lives only in the cache: "bank.sf2 › preset ›
    // sample" ("": the file's path).
    std::string m_strShownPath;
};

// Far more regions than the sampler has samples: a file with more is read up to here.
inline constexpr size_t kMaxInstrumentRegions = 4096;

// What opening an instrument gave: the regions in file order, and what the user should be told.
struct InstrumentContent {
    std::vector<InstrumentRegion> m_regions;
    std::vector<std::string> m_problems; // "kit.sfz:12: what went wrong"; the rest still opens
    std::vector<std::string> m_notes;    // what was left out on purpose, once per file
};
