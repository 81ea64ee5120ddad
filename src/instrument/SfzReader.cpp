#include "instrument/SfzReader.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "base/Utf8Path.h"
#include "instrument/SfzRegionReader.h"
#include "instrument/VelocityLayers.h"

namespace fs = std::filesystem;

namespace {

// Opcodes that become part of the entry. Velocity ranges choose a layer but are still said to be
// ignored: the sampler plays the sample at every velocity.
const std::set<std::string>& UsedOpcodes() {
    static const std::set<std::string> used = {
        "sample",      "pitch_keycenter", "key",        "lokey",    "hikey",        "transpose",
        "tune",        "pitch",           "loop_mode",  "loopmode", "loop_type",    "looptype",
        "loop_start",  "loopstart",       "loop_end",   "loopend",  "region_label", "default_path",
        "note_offset", "octave_offset",   "trigger",    "sw_last",  "sw_default",   "sw_lokey",
        "sw_hikey",    "seq_position",    "seq_length", "lorand",   "hirand"};
    return used;
}

} // namespace

InstrumentContent ReadSfzRegions(const SfzDocument& document, const std::string& name,
                                 const std::string& folder, const InstrumentOptions& options) {
    InstrumentContent content;
    content.m_problems = document.m_problems;
    std::map<std::string, int> ignored;
    SfzTally tally;
    if (document.m_regions.size() > kMaxInstrumentRegions)
        content.m_problems.push_back(name + ": " + std::to_string(document.m_regions.size()) +
                                     " regions; the first " + std::to_string(kMaxInstrumentRegions) +
                                     " are read");
    OperationProgress progress;
    progress.itemCount = int32_t(std::min(document.m_regions.size(), kMaxInstrumentRegions));
    for (const SfzRegion& region : document.m_regions) {
        if (content.m_regions.size() >= kMaxInstrumentRegions) break;
        if (options.m_pCancel && options.m_pCancel->IsCancelled()) break;
        if (options.m_progress) {
            ++progress.item;
            options.m_progress(progress);
        }
        if (SfzRegionLeftOut(region, tally)) continue;
        std::set<std::string> here;
        for (const auto& [opcode, value] : region.m_opcodes) {
            if (UsedOpcodes().count(opcode)) continue;
            here.insert(opcode == "lovel" || opcode == "hivel" ? "lovel/hivel" : opcode);
        }
        for (const std::string& opcode : here)
            ++ignored[opcode];
        InstrumentRegion out;
        if (ReadSfzRegion(region, folder, content, out, tally)) content.m_regions.push_back(std::move(out));
    }
    if (tally.m_nCaseMatched)
        content.m_notes.push_back(name + ": " + std::to_string(tally.m_nCaseMatched) +
                                  " samples are named in another letter case than their files (" +
                                  tally.m_strCaseExample + "); the files were taken");
    if (tally.m_nRelease || tally.m_nSwitched || tally.m_nRoundRobin) {
        std::string text;
        auto add = [&](int count, const char* what) {
            if (count) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
        };
        add(tally.m_nRelease, "release-trigger regions");
        add(tally.m_nSwitched, "regions of other key-switch articulations");
        add(tally.m_nRoundRobin, "round-robin alternatives");
        content.m_notes.push_back(name + ": left out: " + text +
                                  "; the sampler plays one sample per key (the first of each is kept)");
    }
    if (!ignored.empty() || !document.m_ignoredHeaders.empty()) {
        std::vector<std::pair<std::string, int>> list(ignored.begin(), ignored.end());
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::string text;
        for (const auto& [opcode, count] : list)
            text += (text.empty() ? "" : ", ") + opcode + " on " + std::to_string(count) +
                    (count == 1 ? " region" : " regions");
        for (const auto& [header, count] : document.m_ignoredHeaders)
            text +=
                (text.empty() ? "" : ", ") + header + (count == 1 ? "" : " (" + std::to_string(count) + ")");
        content.m_notes.push_back(name + ": ignored: " + text +
                                  "; the sampler takes one sample per key range and plays it as it is");
    }
    if (!options.m_bKeepLayers) SelectVelocityLayer(content, options.m_nLayer, name);
    return content;
}

InstrumentContent ReadSfzFile(const std::string& path, const InstrumentOptions& options) {
    const fs::path file = PathFromUtf8(path);
    const std::string name = Utf8FromPath(file.filename());
    std::error_code ec;
    // Worked out as in ParseSfzFile, with links followed, so sample names and #include start from
    // one folder. Samples named in an included file start there too, not at that file's own
    // folder.
    fs::path folder = fs::weakly_canonical(file, ec).parent_path();
    if (ec) folder = file.parent_path();
    return ReadSfzRegions(ParseSfzFile(path), name, Utf8FromPath(folder), options);
}
