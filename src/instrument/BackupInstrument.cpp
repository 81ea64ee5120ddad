#include "instrument/BackupInstrument.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/Utf8Path.h"
#include "instrument/SfzWriter.h"
#include "samples/AutoMap.h"
#include "samples/CSampleList.h"

namespace fs = std::filesystem;

std::string BackupInstrumentPath(const std::string& folder) {
    std::error_code ec;
    fs::path where = fs::weakly_canonical(fs::absolute(PathFromUtf8(folder), ec), ec);
    std::string name = Utf8FromPath(where.filename());
    // A root folder such as / has no last component, so its file becomes samples.sfz.
    if (name.empty() || name == "." || name == "..") name = "samples";
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name + ".sfz"));
}

bool WriteBackupInstrument(const std::vector<BackupSample>& samples, const std::string& sfzPath, bool replace,
                           std::string& note, std::string& error) {
    std::error_code ec;
    if (!replace && fs::exists(fs::symlink_status(PathFromUtf8(sfzPath), ec))) {
        error = "the instrument " + sfzPath + " exists already; give --force to replace it";
        return false;
    }
    std::vector<BackupSample> ordered = samples;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const BackupSample& a, const BackupSample& b) { return a.m_nNumber < b.m_nNumber; });
    CSampleList list;
    for (const BackupSample& sample : ordered) {
        const size_t before = list.m_sampleList.size();
        list.AddFiles({sample.m_strPath});
        if (list.m_sampleList.size() == before) {
            error = "the received file " + sample.m_strPath + " cannot be read back; no instrument written";
            return false;
        }
        list.m_sampleList.back().m_strName = sample.m_strName;
    }
    // Auto Map over one entry per root key gives each root its keys; the list keeps the sampler's order.
    std::map<uint16_t, std::vector<SampleEntry*>> byRoot;
    for (SampleEntry& e : list.m_sampleList)
        byRoot[e.m_nRootKey].push_back(&e);
    std::list<SampleEntry> roots;
    for (const auto& [root, entries] : byRoot)
        roots.push_back(*entries.front());
    MapKeyRanges(roots);
    SfzVelocities velocities;
    size_t shared = 0;
    for (const SampleEntry& r : roots)
        for (SampleEntry* e : byRoot[r.m_nRootKey]) {
            e->m_nLowKey = r.m_nLowKey;
            e->m_nHighKey = r.m_nHighKey;
        }
    for (const SampleEntry& e : list.m_sampleList) {
        const std::vector<SampleEntry*>& same = byRoot[e.m_nRootKey];
        const size_t n = same.size(), i = size_t(std::find(same.begin(), same.end(), &e) - same.begin());
        velocities.emplace_back(int(i * 128 / n), int((i + 1) * 128 / n) - 1);
        if (n > 1) ++shared;
    }
    note.clear();
    if (shared)
        note = std::to_string(shared) +
               " samples share their root key with another; they share its keys and split the velocities, "
               "so that a player plays one of them at a time";
    return SaveSfz(
        list.m_sampleList, sfzPath, error,
        "Received from the sampler, in its order. Its key ranges cannot be read over SMDI: the ranges below\n"
        "are laid out as Auto Map lays them out, each key going to the nearest root key.",
        &velocities);
}
