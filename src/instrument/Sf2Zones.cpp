#include "instrument/Sf2Zones.h"

#include <algorithm>

namespace sf2bank {

namespace {

// One zone's generators as the file states them.
struct ZoneGens {
    std::array<int32_t, kGeneratorCount> value{};
    std::array<bool, kGeneratorCount> set{};
    int lowKey = 0, highKey = 127, lowVel = 0, highVel = 127;
    bool keySet = false, velSet = false;
    int target = -1; // the instrument (of a preset zone) or the sample (of an instrument zone)
};

ZoneGens Parse(const Generator* g, size_t count, uint16_t terminal) {
    ZoneGens z;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t oper = g[i].m_nOper;
        const uint16_t amount = g[i].m_nAmount;
        if (oper == terminal) {
            z.target = amount;
        } else if (oper == kKeyRange) {
            z.lowKey = amount & 0xFF;
            z.highKey = amount >> 8;
            z.keySet = true;
        } else if (oper == kVelRange) {
            z.lowVel = amount & 0xFF;
            z.highVel = amount >> 8;
            z.velSet = true;
        } else if (oper < kGeneratorCount) {
            z.value[oper] = int16_t(amount);
            z.set[oper] = true;
        }
    }
    return z;
}

// The zone's own values over the global zone's.
ZoneGens Merge(const ZoneGens& global, const ZoneGens& local) {
    ZoneGens z = local;
    for (size_t i = 0; i < size_t(kGeneratorCount); ++i)
        if (!local.set[i] && global.set[i]) {
            z.value[i] = global.value[i];
            z.set[i] = true;
        }
    if (!local.keySet && global.keySet) {
        z.lowKey = global.lowKey;
        z.highKey = global.highKey;
    }
    if (!local.velSet && global.velSet) {
        z.lowVel = global.lowVel;
        z.highVel = global.highVel;
    }
    return z;
}

// Generators a preset zone may not set: players ignore them there.
bool InstrumentOnly(size_t oper) {
    switch (oper) {
    case kStartOffset:
    case kEndOffset:
    case kLoopStartOffset:
    case kLoopEndOffset:
    case kStartCoarseOffset:
    case kEndCoarseOffset:
    case kLoopStartCoarseOffset:
    case kLoopEndCoarseOffset:
    case 46: // keynum
    case 47: // velocity
    case kSampleModes:
    case 57: // exclusiveClass
    case kOverridingRootKey:
        return true;
    default:
        return false;
    }
}

// The first zone is global when it names no instrument (sample).
bool IsGlobal(const ZoneGens& z) {
    return z.target < 0;
}

} // namespace

void ForEachZone(const CBank& bank, size_t preset, const std::function<bool(const Zone&)>& each,
                 std::vector<std::string>& problems) {
    size_t first = 0, end = 0;
    if (!bank.PresetBags(preset, first, end)) {
        problems.push_back("its zones lie outside the bank's zone table; it is left out");
        return;
    }
    ZoneGens presetGlobal;
    // Zones and generators looked at: many preset zones can name one large instrument.
    size_t work = 0;
    for (size_t pb = first; pb < end; ++pb) {
        const Generator* g = nullptr;
        size_t n = 0;
        const std::string presetZone = "preset zone " + std::to_string(pb - first + 1);
        if (!bank.PresetZone(pb, g, n)) {
            problems.push_back(presetZone +
                               ": its generators lie outside the generator table; it is left out");
            continue;
        }
        const ZoneGens own = Parse(g, n, kInstrument);
        if (IsGlobal(own)) {
            if (pb == first) presetGlobal = own;
            continue;
        }
        const ZoneGens p = Merge(presetGlobal, own);
        const size_t instrument = size_t(p.target);
        size_t ifirst = 0, iend = 0;
        if (instrument >= bank.InstrumentCount() || !bank.InstrumentBags(instrument, ifirst, iend)) {
            problems.push_back(presetZone + " names instrument " + std::to_string(instrument) +
                               ", which the bank does not hold whole; it is left out");
            continue;
        }
        const std::string& instrumentName = bank.Instruments()[instrument].m_strName;
        ZoneGens instrumentGlobal;
        for (size_t ib = ifirst; ib < iend; ++ib) {
            const std::string where =
                "instrument \"" + instrumentName + "\", zone " + std::to_string(ib - ifirst + 1);
            if (!bank.InstrumentZone(ib, g, n)) {
                problems.push_back(where +
                                   ": its generators lie outside the generator table; it is left out");
                continue;
            }
            work += 1 + n;
            if (work > kMaxZoneWork) {
                problems.push_back("it reaches more zones than a bank can hold; it is read up to " + where);
                return;
            }
            const ZoneGens local = Parse(g, n, kSampleId);
            if (IsGlobal(local)) {
                if (ib == ifirst) instrumentGlobal = local;
                continue;
            }
            const ZoneGens z = Merge(instrumentGlobal, local);
            if (size_t(z.target) >= bank.Samples().size()) {
                problems.push_back(where + " names sample " + std::to_string(z.target) +
                                   ", which the bank does not hold; it is left out");
                continue;
            }
            Zone zone;
            zone.m_nPresetZone = pb - first + 1;
            zone.m_nInstrument = instrument;
            zone.m_nInstrumentZone = ib - ifirst + 1;
            zone.m_nSample = z.target;
            zone.m_nZoneLowKey = z.lowKey;
            zone.m_nZoneHighKey = z.highKey;
            zone.m_nLowKey = std::max(z.lowKey, p.lowKey);
            zone.m_nHighKey = std::min(z.highKey, p.highKey);
            zone.m_nLowVel = std::max(z.lowVel, p.lowVel);
            zone.m_nHighVel = std::min(z.highVel, p.highVel);
            zone.m_value = z.value;
            if (!z.set[kScaleTuning]) zone.m_value[kScaleTuning] = 100;
            if (!z.set[kOverridingRootKey]) zone.m_value[kOverridingRootKey] = -1;
            for (size_t i = 0; i < size_t(kGeneratorCount); ++i)
                if (p.set[i] && !InstrumentOnly(i)) zone.m_value[i] += p.value[i];
            if (!each(zone)) return;
        }
    }
}

std::vector<int> ZoneCounts(const CBank& bank) {
    // Each instrument's sample zones, counted once.
    std::vector<int> perInstrument(bank.InstrumentCount(), 0);
    for (size_t i = 0; i < perInstrument.size(); ++i) {
        size_t first = 0, end = 0;
        if (!bank.InstrumentBags(i, first, end)) continue;
        for (size_t b = first; b < end; ++b) {
            const Generator* g = nullptr;
            size_t n = 0;
            if (!bank.InstrumentZone(b, g, n)) continue;
            const ZoneGens z = Parse(g, n, kSampleId);
            if (!IsGlobal(z) && size_t(z.target) < bank.Samples().size()) ++perInstrument[i];
        }
    }
    std::vector<int> counts(bank.PresetCount(), 0);
    for (size_t p = 0; p < counts.size(); ++p) {
        size_t first = 0, end = 0;
        if (!bank.PresetBags(p, first, end)) continue;
        for (size_t b = first; b < end; ++b) {
            const Generator* g = nullptr;
            size_t n = 0;
            if (!bank.PresetZone(b, g, n)) continue;
            const ZoneGens z = Parse(g, n, kInstrument);
            if (!IsGlobal(z) && size_t(z.target) < perInstrument.size())
                counts[p] =
                    int(std::min<int64_t>(int64_t(counts[p]) + perInstrument[size_t(z.target)], 1 << 30));
        }
    }
    return counts;
}

} // namespace sf2bank
