#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "instrument/Sf2Bank.h"

// A preset's zones as a player sees them: each instrument zone under each preset zone, with the global
// zones' generators as defaults, the preset's generators added to the instrument's, and the key and
// velocity ranges of both levels intersected.
namespace sf2bank {

enum GeneratorId : uint16_t {
    kStartOffset = 0,
    kEndOffset = 1,
    kLoopStartOffset = 2,
    kLoopEndOffset = 3,
    kStartCoarseOffset = 4,
    kEndCoarseOffset = 12,
    kInstrument = 41,
    kKeyRange = 43,
    kVelRange = 44,
    kLoopStartCoarseOffset = 45,
    kLoopEndCoarseOffset = 50,
    kCoarseTune = 51,
    kFineTune = 52,
    kSampleId = 53,
    kSampleModes = 54,
    kScaleTuning = 56,
    kOverridingRootKey = 58,
    kGeneratorCount = 61,
};

struct Zone {
    size_t m_nPresetZone = 0;     // 1-based among the preset's zones
    size_t m_nInstrument = 0;     // index in the bank's instruments
    size_t m_nInstrumentZone = 0; // 1-based among the instrument's zones
    int m_nSample = -1;
    int m_nLowKey = 0, m_nHighKey = 127, m_nLowVel = 0, m_nHighVel = 127;
    // The instrument zone's own key range, which may be the other way round (a broken zone).
    int m_nZoneLowKey = 0, m_nZoneHighKey = 127;
    std::array<int32_t, kGeneratorCount> m_value{}; // every other generator, both levels summed
};

// The most zones and generators one preset may make us look at; a bank past it is read up to there.
inline constexpr size_t kMaxZoneWork = 1u << 22;

// Calls `each` for every instrument zone with a sample that the preset reaches, in the bank's order, until
// `each` returns false. Zones whose tables do not fit are left out with a problem in `problems`.
void ForEachZone(const CBank& bank, size_t preset, const std::function<bool(const Zone&)>& each,
                 std::vector<std::string>& problems);

// Sample zones over all instruments of each preset, as a listing shows them; bounded by the tables.
std::vector<int> ZoneCounts(const CBank& bank);

} // namespace sf2bank
