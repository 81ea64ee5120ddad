#pragma once

#include <string>
#include <vector>

#include "instrument/InstrumentRegion.h"
#include "instrument/Sf2SampleExport.h"
#include "instrument/Sf2Zones.h"

// One zone of a preset on its way to a region: the sample data it plays and the values it gives.
struct SoundFontCandidate {
    sf2bank::Zone m_zone;
    SoundFontPiece m_piece;
    uint32_t m_nRate = 0;
    uint16_t m_nSide = 0; // sf2bank::kLeftSample, kRightSample or 0 (mono)
    uint16_t m_nLink = 0; // the sample the bank names as its other side
    std::string m_strSampleName;
    InstrumentRegion m_region;
    bool m_bTaken = false; // joined to another one as its right (or left) side
    int m_nPartner = -1;   // the candidate that is its other side
};

// What zones of a preset needed the sampler to differ from a player; said once per preset.
struct SoundFontTally {
    int m_nScaleExact = 0;  // scale tuning other than 100, exact on the zone's one key
    int m_nScaleAtRoot = 0; // scale tuning other than 100 over several keys: exact at the root
    int m_nPairsByName = 0; // left and right halves joined by their names
    int m_nLoneHalves = 0;  // left or right halves with no partner, taken as mono
};

// The zone as a region: its sample's place with the zone's offsets, root, tune, ranges and loop. false
// when the zone cannot be used (the reason, naming it by `where`, in `problems`) or reaches no key.
bool SoundFontZoneRegion(const sf2bank::CBank& bank, const sf2bank::Zone& zone, const std::string& where,
                         SoundFontCandidate& out, SoundFontTally& tally, std::vector<std::string>& problems);

// Joins each left half to its right half: by the bank's link, else by names that differ only in the
// side's mark ("(L)"/"(R)", "_L"/"_R") with equal length, rate, ranges and root. Notes say what a link
// could not join.
void PairSoundFontHalves(std::vector<SoundFontCandidate>& candidates, SoundFontTally& tally,
                         std::vector<std::string>& notes);

// The name without its side's mark, "" when it has none.
std::string SoundFontStem(const std::string& name);
