#include "instrument/Sf2ZoneRegion.h"

#include <algorithm>
#include <cctype>

using namespace sf2bank;

namespace {

int64_t Offset(const Zone& z, GeneratorId fine, GeneratorId coarse) {
    return int64_t(z.m_value[fine]) + 32768ll * z.m_value[coarse];
}

} // namespace

bool SoundFontZoneRegion(const CBank& bank, const Zone& z, const std::string& where, SoundFontCandidate& out,
                         SoundFontTally& tally, std::vector<std::string>& problems) {
    const SampleHeader& sample = bank.Samples()[size_t(z.m_nSample)];
    if (z.m_nZoneLowKey > z.m_nZoneHighKey) {
        problems.push_back(where + ": the key range " + std::to_string(z.m_nZoneLowKey) + " to " +
                           std::to_string(z.m_nZoneHighKey) + " is the other way round; it is left out");
        return false;
    }
    // A preset zone that does not reach this instrument zone's keys or velocities.
    if (z.m_nLowKey > z.m_nHighKey || z.m_nLowVel > z.m_nHighVel) return false;
    const std::string sampleText = "the sample \"" + sample.m_strName + "\"";
    if (sample.m_nType & kRomSample) {
        problems.push_back(where + ": " + sampleText +
                           " lies in a sound ROM, not in the bank; it is left out");
        return false;
    }
    if (sample.m_nRate == 0) {
        problems.push_back(where + ": " + sampleText + " has no sample rate; it is left out");
        return false;
    }
    const int64_t start = int64_t(sample.m_nStart) + Offset(z, kStartOffset, kStartCoarseOffset);
    const int64_t end = int64_t(sample.m_nEnd) + Offset(z, kEndOffset, kEndCoarseOffset);
    if (start < 0 || end <= start || uint64_t(end) > bank.SampleDataPoints() || end - start > INT32_MAX) {
        problems.push_back(where + ": " + sampleText + " (points " + std::to_string(start) + " to " +
                           std::to_string(end) + ") lies outside the bank's sample data; it is left out");
        return false;
    }
    const int64_t frames = end - start;
    InstrumentRegion& region = out.m_region;
    region.m_strWhere = where;
    region.m_strName = sample.m_strName;
    region.m_nLowKey = z.m_nLowKey;
    region.m_nHighKey = z.m_nHighKey;
    region.m_nLowVelocity = z.m_nLowVel;
    region.m_nHighVelocity = z.m_nHighVel;
    const int overriding = z.m_value[kOverridingRootKey];
    int root = overriding >= 0 && overriding <= 127 ? overriding
               : sample.m_nOriginalPitch <= 127     ? sample.m_nOriginalPitch
                                                    : 60;
    double cents = double(sample.m_nCorrection) + z.m_value[kFineTune] + 100.0 * z.m_value[kCoarseTune];
    // Scale tuning: each key away from the root moves the pitch by that many cents. The sampler moves
    // 100 per key, so a zone of one key is tuned exactly for it; a wider zone is exact at its root.
    const int scale = z.m_value[kScaleTuning];
    if (scale != 100) {
        if (z.m_nLowKey == z.m_nHighKey) {
            const int key = z.m_nLowKey;
            cents += double(key - root) * scale;
            root = key;
            ++tally.m_nScaleExact;
        } else {
            ++tally.m_nScaleAtRoot;
        }
    }
    region.m_bRootSet = true;
    region.m_nRootKey = root;
    region.m_bFineSet = true;
    region.m_dFineCents = cents;

    const int modes = z.m_value[kSampleModes] & 3;
    if (modes == 1 || modes == 3) {
        const int64_t loopStart =
            int64_t(sample.m_nLoopStart) + Offset(z, kLoopStartOffset, kLoopStartCoarseOffset) - start;
        const int64_t loopEnd =
            int64_t(sample.m_nLoopEnd) + Offset(z, kLoopEndOffset, kLoopEndCoarseOffset) - start;
        if (loopStart < 0 || loopEnd <= loopStart || loopEnd > frames) {
            problems.push_back(where + ": its loop " + std::to_string(loopStart) + " to " +
                               std::to_string(loopEnd) + " does not fit " + sampleText + " (" +
                               std::to_string(frames) + " frames); it is left out");
            return false;
        }
        region.m_eLoop = InstrumentRegion::Loop::Forward;
        region.m_bLoopPointsSet = true;
        region.m_nLoopStart = uint32_t(loopStart);
        region.m_nLoopEnd = uint32_t(loopEnd - 1); // the bank counts the first point after the loop
    } else {
        region.m_eLoop = InstrumentRegion::Loop::None;
    }
    out.m_zone = z;
    out.m_piece = {uint64_t(start), uint32_t(frames)};
    out.m_nRate = sample.m_nRate;
    out.m_nSide = sample.m_nType & (kLeftSample | kRightSample);
    if (out.m_nSide == (kLeftSample | kRightSample)) out.m_nSide = 0;
    out.m_nLink = sample.m_nLink;
    out.m_strSampleName = sample.m_strName;
    return true;
}

std::string SoundFontStem(const std::string& name) {
    std::string n = name;
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    auto upper = [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); };
    if (n.size() > 3 && n[n.size() - 3] == '(' && n.back() == ')' &&
        (upper(n[n.size() - 2]) == 'L' || upper(n[n.size() - 2]) == 'R'))
        return n.substr(0, n.size() - 3);
    if (n.size() > 2 && n[n.size() - 2] == '_' && (upper(n.back()) == 'L' || upper(n.back()) == 'R'))
        return n.substr(0, n.size() - 2);
    return "";
}

namespace {

bool SameSound(const SoundFontCandidate& a, const SoundFontCandidate& b) {
    const InstrumentRegion& x = a.m_region;
    const InstrumentRegion& y = b.m_region;
    return x.m_nLowKey == y.m_nLowKey && x.m_nHighKey == y.m_nHighKey &&
           x.m_nLowVelocity == y.m_nLowVelocity && x.m_nHighVelocity == y.m_nHighVelocity;
}

// The side's mark tells left from right: "(L)" and "_L" are left.
char Side(const std::string& name) {
    std::string n = name;
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    if (!n.empty() && n.back() == ')') n.pop_back();
    return n.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(n.back())));
}

} // namespace

void PairSoundFontHalves(std::vector<SoundFontCandidate>& c, SoundFontTally& tally,
                         std::vector<std::string>& notes) {
    for (size_t i = 0; i < c.size(); ++i) {
        SoundFontCandidate& a = c[i];
        if (a.m_bTaken || a.m_nSide == 0) continue;
        const uint16_t other = a.m_nSide == kLeftSample ? kRightSample : kLeftSample;
        auto sameGroup = [&](size_t j) {
            return c[j].m_zone.m_nPresetZone == a.m_zone.m_nPresetZone &&
                   c[j].m_zone.m_nInstrument == a.m_zone.m_nInstrument;
        };
        auto fits = [&](const SoundFontCandidate& b) {
            return b.m_piece.m_nFrames == a.m_piece.m_nFrames && b.m_nRate == a.m_nRate;
        };
        auto join = [&](size_t j) {
            a.m_nPartner = int(j);
            c[j].m_bTaken = true;
        };
        bool linked = false;
        for (size_t j = i + 1; j < c.size() && sameGroup(j); ++j) {
            SoundFontCandidate& b = c[j];
            if (b.m_bTaken || b.m_nSide != other || b.m_zone.m_nSample != int(a.m_nLink) || !SameSound(a, b))
                continue;
            linked = true;
            if (fits(b))
                join(j);
            else
                notes.push_back(a.m_region.m_strWhere + ": the stereo pair \"" + a.m_strSampleName +
                                "\" and \"" + b.m_strSampleName +
                                "\" differ in length or rate; they come in as two mono entries");
            break;
        }
        if (linked) continue;
        const std::string stem = SoundFontStem(a.m_strSampleName);
        const char side = a.m_nSide == kLeftSample ? 'L' : 'R';
        for (size_t j = i + 1; j < c.size() && sameGroup(j) && !stem.empty(); ++j) {
            SoundFontCandidate& b = c[j];
            if (b.m_bTaken || b.m_nSide != other || !SameSound(a, b) || !fits(b) ||
                Side(a.m_strSampleName) != side || Side(b.m_strSampleName) == side ||
                SoundFontStem(b.m_strSampleName) != stem || b.m_region.m_nRootKey != a.m_region.m_nRootKey)
                continue;
            join(j);
            a.m_region.m_strName = stem;
            ++tally.m_nPairsByName;
            break;
        }
        if (a.m_nPartner < 0) ++tally.m_nLoneHalves;
    }
}
