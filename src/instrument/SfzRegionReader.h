#pragma once

#include <string>

#include "instrument/InstrumentRegion.h"
#include "instrument/SfzParser.h"

// An SFZ key: a number or a note name with C4 = 60 ("c#4", "Eb-1"); false when it is neither.
bool ParseSfzKey(const std::string& text, int& key);

// What reading the regions left out or found otherwise than named, said once per file.
struct SfzTally {
    int m_nRelease = 0, m_nSwitched = 0, m_nRoundRobin = 0;
    std::string m_strFirstSwitch; // the articulation kept where the file names no sw_default
    int m_nCaseMatched = 0;
    std::string m_strCaseExample;
};

// Regions a player plays only on a release, under another key switch, or in turn with others: the sampler
// holds one sample per key, so only the first of them stays. Counted in `tally` when left out.
bool SfzRegionLeftOut(const SfzRegion& region, SfzTally& tally);
// The entry a region becomes, its sample path made whole from `folder`; false when it cannot become one
// (the reason is said in content).
bool ReadSfzRegion(const SfzRegion& region, const std::string& folder, InstrumentContent& content,
                   InstrumentRegion& out, SfzTally& tally);
