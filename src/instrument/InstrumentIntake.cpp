#include "instrument/InstrumentIntake.h"

#include <cmath>
#include <filesystem>

#include "base/AsciiText.h"
#include "base/Utf8Path.h"
#include "convert/FileConversion.h"
#include "instrument/Sf2Reader.h"
#include "instrument/SfzReader.h"
#include "samples/CSampleList.h"
#include "samples/EntryLoop.h"
#include "samples/FileNames.h"
#include "samples/NoteNames.h"
#include "samples/SampleLoop.h"
#include "samples/SamplePitch.h"

namespace {

bool HasExtension(const std::string& path, const char* wanted) {
    return AsciiLower(std::filesystem::path(PathFromUtf8(path)).extension().string()) == wanted;
}

// false when the region's pitch puts the root below key 0 (the problem is said).
// `sourceFrames`: the loop points count frames of the file the entry was converted from (the instrument
// names that file), not of the converted one.
bool ApplyRegion(SampleEntry& entry, const InstrumentRegion& region, bool sourceFrames,
                 std::vector<std::string>& problems) {
    int root = region.m_bRootSet ? region.m_nRootKey : entry.m_nRootKey;
    double fine = region.m_bFineSet ? region.m_dFineCents : entry.m_dFineCents;
    root -= region.m_nTranspose;
    // Whole semitones of the tune move the root instead: playback raised by 150 cents is the root a key
    // lower and 50 cents.
    const double semitones = std::trunc(fine / 100.0);
    root -= static_cast<int>(semitones);
    fine -= semitones * 100.0;
    if (root < 0 || root > 0xFFFF) {
        problems.push_back(region.m_strWhere + ": the tuning puts the root key at " + std::to_string(root) +
                           ", below the keyboard; the region is left out");
        return false;
    }
    entry.m_nRootKey = static_cast<uint16_t>(root);
    entry.m_dFineCents = fine;
    entry.m_nFineSteps = FineSteps(fine);
    if (region.m_bRootSet) entry.m_eRootSource = SampleEntry::RootSource::File;
    NoteName(entry.m_nRootKey, entry.m_strRootName);
    entry.m_nLowKey = static_cast<uint16_t>(region.m_nLowKey);
    entry.m_nHighKey = static_cast<uint16_t>(region.m_nHighKey);
    if (!region.m_strName.empty()) entry.m_strName = SamplerName(region.m_strName);
    entry.m_strOrigin = region.m_strOrigin;
    entry.m_strShownPath = region.m_strShownPath;

    const uint32_t frames = AudioFrames(entry);
    const bool fileLoops = entry.m_nLoopMode != 1;
    InstrumentRegion::Loop loop = region.m_eLoop;
    // Points without a mode move the file's own loop; a file without one plays unlooped, as players do.
    if (loop == InstrumentRegion::Loop::FromFile && region.m_bLoopPointsSet && fileLoops)
        loop = entry.m_nLoopMode == kLoopTypeBackward ? InstrumentRegion::Loop::Backward
                                                      : InstrumentRegion::Loop::Forward;
    switch (loop) {
    case InstrumentRegion::Loop::FromFile:
        break;
    case InstrumentRegion::Loop::None:
        SetEntryLoop(entry, 1, 0, 0);
        break;
    case InstrumentRegion::Loop::Forward:
    case InstrumentRegion::Loop::Backward: {
        const uint8_t mode = loop == InstrumentRegion::Loop::Forward ? 0 : uint8_t(kLoopTypeBackward);
        if (region.m_bLoopPointsSet) {
            uint32_t start = region.m_nLoopStart;
            uint32_t end = region.m_nLoopEnd;
            // A resampled entry has other frames than the file the instrument names.
            if (entry.IsConverted() && sourceFrames) {
                const ConversionProbe probe = ProbeConversion(entry.m_strPath, ConvertSettings{});
                if (probe.m_bReadable && probe.m_source.m_nFrames != frames && probe.m_source.m_nFrames > 0) {
                    const LoopPoints scaled = ScaleLoop({start, end}, probe.m_source.m_nFrames, frames);
                    start = scaled.start;
                    end = scaled.end;
                }
            }
            SetEntryLoop(entry, mode, start, end);
        } else if (fileLoops)
            SetEntryLoop(entry, mode, entry.m_nLoopStart, entry.m_nLoopEnd);
        else
            SetEntryLoop(entry, mode, 0, frames ? frames - 1 : 0);
        break;
    }
    }
    return true;
}

} // namespace

bool IsSfzFileName(const std::string& path) {
    return HasExtension(path, ".sfz");
}
bool IsSoundFontFileName(const std::string& path) {
    return HasExtension(path, ".sf2");
}
bool IsInstrumentFileName(const std::string& path) {
    return IsSfzFileName(path) || IsSoundFontFileName(path);
}

InstrumentIntake AddInstrumentRegions(CSampleList& list, const InstrumentContent& content) {
    InstrumentIntake intake;
    intake.m_problems = content.m_problems;
    intake.m_notes = content.m_notes;
    namespace fs = std::filesystem;
    // The entries are made in a list of their own and then appended, so that a view of the list sees each
    // row once, with the instrument's values.
    CSampleList scratch;
    scratch.SetConverter(list.Converter());
    for (const InstrumentRegion& region : content.m_regions) {
        std::error_code ec;
        // A converted sample is made again from its source when that is still there: the same file as
        // before comes out of the cache, and the entry names the source as it did.
        std::string path = region.m_strSample;
        if (!region.m_strSource.empty() && fs::is_regular_file(PathFromUtf8(region.m_strSource), ec))
            path = region.m_strSource;
        else if (!fs::exists(PathFromUtf8(path), ec)) {
            intake.m_problems.push_back(region.m_strWhere + ": the sample " + path +
                                        " is not there; the region is left out");
            continue;
        }
        const size_t before = scratch.m_sampleList.size();
        scratch.AddFiles({path});
        if (scratch.m_sampleList.size() == before) {
            intake.m_problems.push_back(region.m_strWhere + ": the sample " + path +
                                        " cannot be read as audio; the region is left out");
            continue;
        }
        if (!ApplyRegion(scratch.m_sampleList.back(), region, path == region.m_strSample,
                         intake.m_problems)) {
            scratch.m_sampleList.pop_back();
            continue;
        }
        ++intake.m_nAdded;
    }
    for (SampleEntry& entry : scratch.m_sampleList) {
        entry.m_nNumber = list.m_nNextNumber++;
        list.InsertRow(entry);
        list.m_sampleList.push_back(std::move(entry));
    }
    list.UpdateCounts(false);
    return intake;
}

InstrumentContent ReadInstrument(const std::string& path, const InstrumentOptions& options) {
    if (IsSoundFontFileName(path)) return ReadSoundFontPreset(path, options);
    return ReadSfzFile(path, options);
}

InstrumentIntake AddInstrument(CSampleList& list, const std::string& path, const InstrumentOptions& options) {
    return AddInstrumentRegions(list, ReadInstrument(path, options));
}
