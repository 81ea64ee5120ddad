/*
 * Reads SoundFont 2 banks through libgig, either as a listing of presets or as one preset turned
 * into regions. Both paths open the bank through the same helper, which turns exceptions into an
 * error text. For a preset, its zones are crossed with the zones of the instruments they point to:
 * key and velocity ranges are intersected, tunings added, and the sample exported to a cached WAV
 * file that the region names. A zone with a bad sample or key range is reported and skipped, so
 * the rest still opens.
 */
#include "instrument/Sf2Reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include <SF.h>

#include "base/Utf8Path.h"
#include "convert/ConvertCache.h"
#include "instrument/Sf2SampleExport.h"
#include "instrument/VelocityLayers.h"

namespace fs = std::filesystem;

namespace {

// libgig leaves a generator it did not find at this value.
int OrDefault(int value, int fallback) {
    return value == int(sf2::NONE) ? fallback : value;
}

// The bank works on the RIFF file through a raw pointer, so it must go first: members are
// destroyed in reverse order, which makes the order of declaration matter.
struct OpenBank {
    std::unique_ptr<RIFF::File> riff;
    std::unique_ptr<sf2::File> bank;
};

bool Open(const std::string& path, OpenBank& open, std::string& error) {
    try {
        open.riff = std::make_unique<RIFF::File>(path);
        open.bank = std::make_unique<sf2::File>(open.riff.get());
        return true;
    } catch (RIFF::Exception& e) {
        error = "not a SoundFont 2 bank that can be read (" + e.Message + ")";
    } catch (std::exception& e) {
        error = std::string("not a SoundFont 2 bank that can be read (") + e.what() + ")";
    }
    open.bank.reset();
    open.riff.reset();
    return false;
}

// Counts an instrument once for each preset zone that points to it, the way ReadSoundFontPreset
// numbers its zones.
int ZoneCount(sf2::Preset* preset) {
    int zones = 0;
    for (int i = 0; i < preset->GetRegionCount(); ++i) {
        sf2::Region* region = preset->GetRegion(i);
        if (region && region->pInstrument) zones += region->pInstrument->GetRegionCount();
    }
    return zones;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string PresetText(sf2::Preset* p) {
    return std::to_string(p->Bank) + ":" + std::to_string(p->PresetNum) + " \"" + p->Name + "\"";
}

// Frames of the sample that lie inside the bank's sample data; false when they do not.
bool SampleFits(sf2::Sample* sample) {
    // Start and End count frames in the bank's whole sample chunk, at two bytes a frame: a chunk
    // of 2000 bytes holds 1000 frames, so End may be 1000 at most. An empty or reversed span is
    // refused too.
    if (!sample->pCkSmpl || sample->End <= sample->Start) return false;
    const uint64_t bankFrames = sample->pCkSmpl->GetSize() / 2;
    return sample->End <= bankFrames;
}

} // namespace

SoundFontListing ListSoundFontPresets(const std::string& path) {
    SoundFontListing listing;
    OpenBank open;
    if (!Open(path, open, listing.m_strError)) return listing;
    listing.m_bRead = true;
    for (int i = 0; i < open.bank->GetPresetCount(); ++i) {
        sf2::Preset* p = open.bank->GetPreset(i);
        if (!p) continue;
        listing.m_presets.push_back({p->Bank, p->PresetNum, p->Name, ZoneCount(p)});
    }
    return listing;
}

InstrumentContent ReadSoundFontPreset(const std::string& path, const InstrumentOptions& options) {
    InstrumentContent content;
    const std::string name = Utf8FromPath(PathFromUtf8(path).filename());
    OpenBank open;
    std::string error;
    if (!Open(path, open, error)) {
        content.m_problems.push_back(name + ": " + error);
        return content;
    }
    sf2::Preset* preset = nullptr;
    const int count = open.bank->GetPresetCount();
    for (int i = 0; i < count && !preset; ++i) {
        sf2::Preset* p = open.bank->GetPreset(i);
        if (!p) continue;
        const std::string number = std::to_string(p->Bank) + ":" + std::to_string(p->PresetNum);
        // Without a wanted preset, the bank must hold exactly one. Otherwise 0:5 matches bank 0,
        // program 5, and a name matches in any letter case; the first match in bank order wins.
        if (options.m_strPreset.empty()
                ? count == 1
                : (options.m_strPreset == number || Lower(options.m_strPreset) == Lower(p->Name)))
            preset = p;
    }
    if (!preset) {
        content.m_problems.push_back(
            name + ": " +
            (options.m_strPreset.empty()
                 ? "the bank holds " + std::to_string(count) +
                       " presets; choose one with --preset NAME or BANK:PROGRAM"
                 : "no preset \"" + options.m_strPreset + "\" in the bank (kestrova-cli info lists them)"));
        return content;
    }
    // Sample positions in the bank, which the export puts into its cache key; pointers would
    // differ from run to run.
    std::map<sf2::Sample*, int> indexes;
    for (int i = 0; i < open.bank->GetSampleCount(); ++i)
        indexes[open.bank->GetSample(i)] = i;

    CConvertCache cache(options.m_strCacheDir.empty() ? CConvertCache::DefaultFolder()
                                                      : options.m_strCacheDir);
    int zone = 0;
    for (int p = 0; p < preset->GetRegionCount(); ++p) {
        sf2::Region* outer = preset->GetRegion(p);
        if (!outer || !outer->pInstrument) continue;
        sf2::Instrument* instrument = outer->pInstrument;
        // Marks zones already used as the second half of a stereo pair. It starts afresh for each
        // preset zone, since another one may play the same instrument over other keys.
        std::vector<bool> taken(size_t(instrument->GetRegionCount()), false);
        for (int z = 0; z < instrument->GetRegionCount(); ++z) {
            // Counted before any skip, so that the number in messages stays the zone's place in
            // the preset.
            ++zone;
            if (taken[size_t(z)] || content.m_regions.size() >= kMaxInstrumentRegions) continue;
            sf2::Region* inner = instrument->GetRegion(z);
            const std::string where =
                name + ": preset " + PresetText(preset) + ", zone " + std::to_string(zone);
            sf2::Sample* sample = inner ? inner->GetSample() : nullptr;
            if (!sample) {
                content.m_problems.push_back(where + " has no sample; it is left out");
                continue;
            }
            if (!SampleFits(sample)) {
                content.m_problems.push_back(where + ": the sample \"" + sample->Name +
                                             "\" lies outside the bank's sample data; it is left out");
                continue;
            }
            InstrumentRegion region;
            region.m_strWhere = where;
            // A key must lie in both zones: an instrument zone of 60 to 84 under a preset zone of
            // 48 to 72 gives 60 to 72. An unset bound leaves that side open at 0 or 127.
            const int lo = std::max(OrDefault(inner->loKey, 0), OrDefault(outer->loKey, 0));
            const int hi = std::min(OrDefault(inner->hiKey, 127), OrDefault(outer->hiKey, 127));
            if (OrDefault(inner->loKey, 0) > OrDefault(inner->hiKey, 127)) {
                content.m_problems.push_back(where + ": the key range " + std::to_string(inner->loKey) +
                                             " to " + std::to_string(inner->hiKey) +
                                             " is the other way round; it is left out");
                continue;
            }
            if (lo > hi) continue; // the preset zone does not reach this instrument zone
            region.m_nLowKey = lo;
            region.m_nHighKey = hi;
            region.m_nLowVelocity = std::max(OrDefault(inner->minVel, 0), OrDefault(outer->minVel, 0));
            region.m_nHighVelocity = std::min(OrDefault(inner->maxVel, 127), OrDefault(outer->maxVel, 127));
            region.m_bRootSet = true;
            const int overriding = OrDefault(inner->overridingRootKey, -1);
            // The zone's own root key goes before the sample's pitch; 60 stands in when neither is
            // within 0 to 127.
            region.m_nRootKey = overriding >= 0 && overriding <= 127 ? overriding
                                : sample->OriginalPitch <= 127       ? sample->OriginalPitch
                                                                     : 60;
            region.m_bFineSet = true;
            // All tunings add up in cents. The correction byte is signed, so 251 means -5; with a
            // fine tune of 10 and a coarse tune of 1 this makes 105, which ApplyRegion later
            // splits into one semitone and 5 cents.
            region.m_dFineCents = double(int8_t(sample->PitchCorrection)) + OrDefault(inner->fineTune, 0) +
                                  OrDefault(outer->fineTune, 0) +
                                  100.0 * (OrDefault(inner->coarseTune, 0) + OrDefault(outer->coarseTune, 0));
            region.m_strName = sample->Name;
            const int32_t frames = int32_t(sample->End - sample->Start);
            if (inner->HasLoop) {
                // Loop points count from the start of the bank's sample data, but the region needs
                // them from the sample's own start. With Start 5000, StartLoop 5100, a fine offset
                // of -4 and a coarse one of 1, the loop starts at 100 - 4 + 32768 = 32864. The
                // signed 64-bit sums let a negative result reach the check below instead of
                // wrapping.
                const int64_t start = int64_t(sample->StartLoop) - sample->Start +
                                      OrDefault(inner->startloopAddrsOffset, 0) +
                                      32768ll * OrDefault(inner->startloopAddrsCoarseOffset, 0);
                const int64_t end = int64_t(sample->EndLoop) - sample->Start +
                                    OrDefault(inner->endloopAddrsOffset, 0) +
                                    32768ll * OrDefault(inner->endloopAddrsCoarseOffset, 0);
                if (start < 0 || end <= start || end > frames) {
                    content.m_problems.push_back(where + ": the loop " + std::to_string(start) + " to " +
                                                 std::to_string(end) + " does not fit the sample \"" +
                                                 sample->Name + "\"; it is taken without a loop");
                    region.m_eLoop = InstrumentRegion::Loop::None;
                } else {
                    region.m_eLoop = InstrumentRegion::Loop::Forward;
                    region.m_bLoopPointsSet = true;
                    region.m_nLoopStart = uint32_t(start);
                    region.m_nLoopEnd = uint32_t(end);
                }
            } else {
                region.m_eLoop = InstrumentRegion::Loop::None;
            }

            // A left sample whose linked right sample plays the same keys becomes one stereo entry.
            sf2::Sample* partner = nullptr;
            const bool stereoSide =
                (sample->SampleType & (sf2::Sample::LEFT_SAMPLE | sf2::Sample::RIGHT_SAMPLE)) != 0;
            if (stereoSide && sample->SampleLink < open.bank->GetSampleCount()) {
                sf2::Sample* linked = open.bank->GetSample(sample->SampleLink);
                // Only later zones are searched, as earlier ones have already had their turn. The
                // raw values are compared, so an unset bound does not match one set to 0 or 127.
                for (int other = z + 1; other < instrument->GetRegionCount() && linked; ++other) {
                    sf2::Region* r = instrument->GetRegion(other);
                    if (taken[size_t(other)] || !r || r->GetSample() != linked || r->loKey != inner->loKey ||
                        r->hiKey != inner->hiKey || r->minVel != inner->minVel || r->maxVel != inner->maxVel)
                        continue;
                    // One stereo file has one rate and one length, and the export takes both from
                    // the left side.
                    if (linked->End - linked->Start == sample->End - sample->Start &&
                        linked->SampleRate == sample->SampleRate && SampleFits(linked)) {
                        partner = linked;
                        taken[size_t(other)] = true;
                    } else {
                        content.m_notes.push_back(
                            where + ": the stereo pair \"" + sample->Name + "\" and \"" + linked->Name +
                            "\" differ in length or rate; they come in as two mono entries");
                    }
                    break;
                }
            }
            sf2::Sample* leftSide = sample;
            sf2::Sample* rightSide = partner;
            // The right half may come first in the instrument; the export still wants left before
            // right.
            if (partner && (sample->SampleType & sf2::Sample::RIGHT_SAMPLE)) std::swap(leftSide, rightSide);
            std::string file;
            // An index of -1 marks a mono export, which keeps its cache key apart from that of a
            // pair.
            if (!ExportSoundFontSample(path, leftSide, indexes[leftSide], rightSide,
                                       rightSide ? indexes[rightSide] : -1, cache, file, error)) {
                std::string problem = where;
                problem += ": the sample \"" + sample->Name + "\" cannot be taken out (" + error +
                           "); it is left out";
                content.m_problems.push_back(problem);
                continue;
            }
            region.m_strSample = file;
            content.m_regions.push_back(std::move(region));
        }
    }
    if (zone == 0)
        content.m_problems.push_back(name + ": the preset " + PresetText(preset) + " has no zones");
    // Runs after the loop because layers can be told apart only once the regions and their
    // velocity ranges are gathered.
    SelectVelocityLayer(content, options.m_nLayer, name);
    return content;
}
