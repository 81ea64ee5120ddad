#include "instrument/Sf2Reader.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "base/Utf8Path.h"
#include "convert/ConvertCache.h"
#include "instrument/Sf2Bank.h"
#include "instrument/Sf2SampleExport.h"
#include "instrument/Sf2ZoneRegion.h"
#include "instrument/VelocityLayers.h"

using namespace sf2bank;

namespace {

std::string PresetText(const PresetHeader& p) {
    return std::to_string(p.m_nBank) + ":" + std::to_string(p.m_nProgram) + " \"" + p.m_strName + "\"";
}

std::string Unreadable(const std::string& why) {
    return "not a SoundFont 2 bank that can be read (" + why + ")";
}

// The note on what the sampler plays otherwise than a player would, once per preset.
void TallyNotes(const std::string& where, const SoundFontTally& tally, std::vector<std::string>& notes) {
    if (tally.m_nScaleExact)
        notes.push_back(where + ": " + std::to_string(tally.m_nScaleExact) +
                        " zones of one key tune other than 100 cents per key; each is tuned for its key");
    if (tally.m_nScaleAtRoot)
        notes.push_back(where + ": " + std::to_string(tally.m_nScaleAtRoot) +
                        " zones tune other than 100 cents per key, which the sampler cannot; they are exact "
                        "at their root key");
    if (tally.m_nPairsByName)
        notes.push_back(where + ": " + std::to_string(tally.m_nPairsByName) +
                        " pairs of left and right halves that the bank does not link were joined into stereo "
                        "entries by their names");
    if (tally.m_nLoneHalves)
        notes.push_back(where + ": " + std::to_string(tally.m_nLoneHalves) +
                        " left or right halves have no partner of the same length, rate and keys; they come "
                        "in as mono entries");
}

} // namespace

SoundFontListing ListSoundFontPresets(const std::string& path) {
    SoundFontListing listing;
    CBank bank;
    std::string error;
    if (!bank.Open(path, error)) {
        listing.m_strError = Unreadable(error);
        return listing;
    }
    listing.m_bRead = true;
    listing.m_notes = bank.Notes();
    const std::vector<int> zones = ZoneCounts(bank);
    for (size_t i = 0; i < bank.PresetCount(); ++i) {
        const PresetHeader& p = bank.Presets()[i];
        listing.m_presets.push_back({p.m_nBank, p.m_nProgram, p.m_strName, zones[i]});
    }
    std::stable_sort(listing.m_presets.begin(), listing.m_presets.end(),
                     [](const SoundFontPreset& a, const SoundFontPreset& b) {
                         return a.m_nBank != b.m_nBank ? a.m_nBank < b.m_nBank : a.m_nProgram < b.m_nProgram;
                     });
    return listing;
}

InstrumentContent ReadSoundFontPreset(const std::string& path, const InstrumentOptions& options) {
    InstrumentContent content;
    const std::string name = Utf8FromPath(PathFromUtf8(path).filename());
    CBank bank;
    std::string error;
    if (!bank.Open(path, error)) {
        content.m_problems.push_back(name + ": " + Unreadable(error));
        return content;
    }
    for (const std::string& note : bank.Notes())
        content.m_notes.emplace_back(name + ": ").append(note);
    const size_t count = bank.PresetCount();
    size_t chosen = count;
    for (size_t i = 0; i < count && chosen == count; ++i) {
        const PresetHeader& p = bank.Presets()[i];
        const std::string number = std::to_string(p.m_nBank) + ":" + std::to_string(p.m_nProgram);
        if (options.m_strPreset.empty() ? count == 1
                                        : (options.m_strPreset == number ||
                                           AsciiLower(options.m_strPreset) == AsciiLower(p.m_strName)))
            chosen = i;
    }
    if (chosen == count) {
        content.m_problems.push_back(
            name + ": " +
            (count == 0 ? std::string("the bank holds no preset; there is nothing to open")
             : options.m_strPreset.empty()
                 ? "the bank holds " + std::to_string(count) +
                       " presets; choose one with --preset NAME or BANK:PROGRAM"
                 : "no preset \"" + options.m_strPreset + "\" in the bank (kestrova-cli info lists them)"));
        return content;
    }
    const PresetHeader& preset = bank.Presets()[chosen];
    const std::string presetWhere = name + ": preset " + PresetText(preset);
    const std::string origin = "bank " + name + ", preset " + PresetText(preset);

    // First every zone's values, so that halves of a stereo pair can find each other.
    std::vector<SoundFontCandidate> candidates;
    SoundFontTally tally;
    std::vector<std::string> tableProblems;
    size_t zones = 0;
    ForEachZone(
        bank, chosen,
        [&](const Zone& zone) {
            ++zones;
            const std::string where = presetWhere + ", instrument \"" +
                                      bank.Instruments()[zone.m_nInstrument].m_strName + "\", zone " +
                                      std::to_string(zone.m_nInstrumentZone);
            SoundFontCandidate candidate;
            if (SoundFontZoneRegion(bank, zone, where, candidate, tally, content.m_problems))
                candidates.push_back(std::move(candidate));
            // Two halves can make one entry: twice the regions the list can take is enough to look at.
            if (candidates.size() >= 2 * kMaxInstrumentRegions) {
                content.m_notes.push_back(presetWhere +
                                          ": it has more zones than the sampler can hold; it is "
                                          "read up to " +
                                          where);
                return false;
            }
            return true;
        },
        tableProblems);
    for (const std::string& problem : tableProblems)
        content.m_problems.emplace_back(presetWhere + ": ").append(problem);
    PairSoundFontHalves(candidates, tally, content.m_notes);
    TallyNotes(presetWhere, tally, content.m_notes);

    CConvertCache cache(options.m_strCacheDir.empty() ? CConvertCache::DefaultFolder()
                                                      : options.m_strCacheDir);
    OperationProgress progress;
    progress.itemCount = int(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (options.m_pCancel && options.m_pCancel->IsCancelled()) break;
        if (options.m_progress) {
            progress.item = int(i) + 1;
            options.m_progress(progress);
        }
        SoundFontCandidate& c = candidates[i];
        if (c.m_bTaken || content.m_regions.size() >= kMaxInstrumentRegions) continue;
        const SoundFontCandidate* left = &c;
        const SoundFontCandidate* right = c.m_nPartner >= 0 ? &candidates[size_t(c.m_nPartner)] : nullptr;
        if (right && c.m_nSide == kRightSample) std::swap(left, right);
        std::string file;
        if (!ExportSoundFontSample(bank, left->m_piece, right ? &right->m_piece : nullptr, c.m_nRate,
                                   c.m_region.m_strName, cache, file, error)) {
            content.m_problems.push_back(c.m_region.m_strWhere + ": the sample \"" + c.m_strSampleName +
                                         "\" cannot be taken out (" + error + "); it is left out");
            continue;
        }
        c.m_region.m_strSample = file;
        c.m_region.m_strOrigin = origin;
        c.m_region.m_strShownPath = name + " \u203A " + preset.m_strName + " \u203A " + left->m_strSampleName;
        content.m_regions.push_back(std::move(c.m_region));
    }
    if (zones == 0)
        content.m_problems.push_back(name + ": the preset " + PresetText(preset) + " has no zones");
    if (!options.m_bKeepLayers) SelectVelocityLayer(content, options.m_nLayer, name);
    return content;
}
