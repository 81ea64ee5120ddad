// The save of the emulated sampler's memory folder, and the ways the programs open and keep it.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/Crc32c.h"
#include "base/Utf8Path.h"
#include "emulator/CEmulatedSampler.h"
#include "emulator/SampleDump.h"
#include "emulator/SampleMemoryFolder.h"
#include "emulator/SampleMemoryFolderFiles.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json EntryJson(const EmulatedSample& s, uint32_t frames, const std::string& file, uint64_t bytes,
                         const std::string& checksum) {
    return {{"number", s.number},    {"name", s.name},
            {"bits", s.bits},        {"channels", s.channels},
            {"period", s.period},    {"length", s.length},
            {"frames", frames},      {"loop_start", s.loopStart},
            {"loop_end", s.loopEnd}, {"loop_control", s.loopControl},
            {"pitch", s.pitch},      {"fraction", s.fraction},
            {"key_low", s.keyLow},   {"key_high", s.keyHigh},
            {"file", file},          {"bytes", bytes},
            {"checksum", checksum}};
}

} // namespace

// A sample whose file a save writes.
struct CSampleMemoryFolder::NewFile {
    EmulatedSample header; // without words
    uint32_t frames = 0;
    std::vector<uint8_t> bytes;
    std::string checksum;
    uint32_t wordsCrc = 0;
};

// What a save makes of the samples: the entries kept, the files to write, and whether anything changed.
struct CSampleMemoryFolder::SavePlan {
    std::map<uint32_t, Entry> next;
    std::vector<NewFile> writes;
    bool changed = false;
};

// What a killed save of ours left: temporary files, and sample files no manifest names whose bytes
// are what their name says (we hold the lock). Any other file is the user's.
struct CSampleMemoryFolder::FolderScan {
    std::set<std::string> present;
    std::vector<std::string> stray, leftover;
};

bool CSampleMemoryFolder::PlanSave(const std::vector<EmulatedSample>& samples, SavePlan& plan,
                                   std::string& error) const {
    std::map<uint32_t, const EmulatedSample*> byNumber; // a later sample of a number wins
    for (const EmulatedSample& s : samples)
        byNumber[s.number] = &s;
    for (const auto& [number, sample] : byNumber) {
        const EmulatedSample& s = *sample;
        auto old = m_entries.find(number);
        if (old != m_entries.end() && Unchanged(s, old->second)) {
            plan.next[number] = old->second;
            continue;
        }
        if (old != m_entries.end() && !old->second.damage.empty() && s.wordsPending &&
            s.stored == old->second.source) {
            // A damaged sample stays as it is; a new name goes into its entry.
            Entry kept = old->second;
            if (s.name != kept.header.name) {
                nlohmann::json item = nlohmann::json::parse(kept.json, nullptr, false);
                if (item.is_object()) item["name"] = s.name;
                kept.json = item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                kept.header.name = s.name;
                plan.changed = true;
            }
            plan.next[number] = std::move(kept);
            continue;
        }
        plan.changed = true;
        NewFile f;
        f.header = s;
        f.header.words.clear();
        std::vector<int16_t> read;
        const std::vector<int16_t>* words = &s.words;
        if (s.wordsPending) {
            EmulatedSample copy = f.header;
            if (!copy.ReadWords(error)) return false;
            read = std::move(copy.words);
            words = &read;
        }
        f.header.words = *words;
        f.frames = f.header.Frames();
        f.bytes = BuildSampleWave(f.header);
        f.checksum = MemoryFileChecksum(f.bytes);
        f.wordsCrc = Crc32c(words->data(), words->size() * sizeof(int16_t));
        f.header.words.clear();
        f.header.words.shrink_to_fit();
        f.header.stored.reset();
        f.header.wordsPending = false;
        plan.writes.push_back(std::move(f));
    }
    for (const auto& [number, entry] : m_entries)
        if (byNumber.count(number) == 0) plan.changed = true; // deleted
    return true;
}

CSampleMemoryFolder::FolderScan CSampleMemoryFolder::ScanFolder(const fs::path& folder) const {
    FolderScan scan;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const std::string name = Utf8FromPath(item.path().filename());
        scan.present.insert(name);
        std::string checksum;
        if (OurMemoryTempName(name))
            scan.stray.push_back(name);
        else if (OurMemoryFileName(name, &checksum) && m_named.count(name) == 0 &&
                 MemoryFileChecksumOnDisk(item.path()) == checksum)
            scan.leftover.push_back(name);
    }
    return scan;
}

// Each new file under a name no file of the folder has; written and named get every name taken.
bool CSampleMemoryFolder::WriteNewFiles(CMemoryFolderWriter& writer, SavePlan& plan,
                                        const std::set<std::string>& present, std::set<std::string>& named,
                                        std::vector<std::string>& written, std::string& error) {
    for (NewFile& f : plan.writes) {
        Entry e;
        for (unsigned attempt = 1;; ++attempt) {
            const std::string name = MemorySampleFileName(f.header.number, f.checksum, attempt);
            if (present.count(name) != 0 || named.count(name) != 0) continue;
            bool exists = false;
            if (writer.Write(name, f.bytes, false, exists, error)) {
                e.file = name;
                break;
            }
            if (!exists || attempt > 1000) return false;
        }
        written.push_back(e.file);
        named.insert(e.file);
        e.checksum = f.checksum;
        e.wordsKnown = true;
        e.wordsCrc = f.wordsCrc;
        e.json = EntryJson(f.header, f.frames, e.file, f.bytes.size(), f.checksum)
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        e.header = std::move(f.header);
        f.bytes = {};
        plan.next[e.header.number] = std::move(e);
    }
    return true;
}

// The manifest: the entries whose number cannot be read as they came, then one per number. named gets
// the files those entries name.
std::string CSampleMemoryFolder::ManifestText(const std::map<uint32_t, Entry>& next,
                                              std::set<std::string>& named) const {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& kept : m_unnumbered) {
        nlohmann::json item = nlohmann::json::parse(kept, nullptr, false);
        if (item.is_object() && item.contains("file") && item["file"].is_string() &&
            PlainMemoryFileName(item["file"].get<std::string>()))
            named.insert(item["file"].get<std::string>());
        list.push_back(std::move(item));
    }
    for (const auto& [number, entry] : next)
        list.push_back(nlohmann::json::parse(entry.json, nullptr, false));
    // Names are printable already; replace anything that is not valid UTF-8 rather than fail.
    return nlohmann::json{{"samples", list}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
           "\n";
}

CSampleMemoryFolder::Saved CSampleMemoryFolder::Save(const std::vector<EmulatedSample>& samples,
                                                     std::string& error) {
    SavePlan plan;
    if (!PlanSave(samples, plan, error)) return Saved::Failed;
    if (!plan.changed) return Saved::Kept;

    const fs::path folder = PathFromUtf8(m_dir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder " + m_dir + ": " + ec.message();
        return Saved::Failed;
    }
    const FolderScan scan = ScanFolder(folder);
    CMemoryFolderWriter writer(folder);
    for (const std::string& name : scan.stray)
        writer.Remove(name);
    std::set<std::string> named;
    for (const auto& [number, entry] : plan.next)
        named.insert(entry.file);
    std::vector<std::string> written;
    auto undo = [&] {
        for (const std::string& name : written)
            writer.Remove(name);
        return Saved::Failed;
    };
    if (!WriteNewFiles(writer, plan, scan.present, named, written, error)) return undo();
    const std::string text = ManifestText(plan.next, named);
    bool exists = false;
    if (!writer.SyncFolder(error) ||
        !writer.Write(kMemoryManifest, std::vector<uint8_t>(text.begin(), text.end()), true, exists, error))
        return undo();
    Saved saved = Saved::Kept;
    if (!writer.SyncFolder(error)) {
        saved = Saved::KeptUnflushed;
        error = MemoryFolderUnflushedText(error);
    }
    // Only once the new manifest is in place do the files it no longer names go.
    size_t removed = scan.stray.size();
    for (const std::string& name : m_named)
        if (named.count(name) == 0 && scan.present.count(name) != 0 && RemovableMemoryFileName(name))
            writer.Remove(name), ++removed;
    for (const std::string& name : scan.leftover)
        if (named.count(name) == 0) writer.Remove(name), ++removed;
    std::string ignored;
    if (removed > 0) writer.SyncFolder(ignored);
    m_entries = std::move(plan.next);
    m_named = std::move(named);
    return saved;
}

std::string MemoryFolderUnflushedText(const std::string& why) {
    return "the samples were kept, but the flush to the disk failed (" + why +
           "); a power cut now could lose the change";
}

bool OpenMemoryFolder(CSampleMemoryFolder& folder, CEmulatedSampler& sampler, bool wait,
                      const std::function<void(long pid)>& waiting, const std::function<bool()>& stop,
                      const std::function<void(const std::string&)>& warn, std::string& error) {
    if (!folder.Lock(wait, waiting, stop, error)) return false;
    std::vector<EmulatedSample> samples;
    if (!folder.Load(samples, error, CSampleMemoryFolder::Read::Manifest)) return false;
    if (warn) {
        for (const std::string& line : folder.Damaged())
            warn(line + "; it keeps its number and stays in the folder as it is until it is deleted");
        if (!folder.Foreign().empty())
            warn("the folder holds " + std::to_string(folder.Foreign().size()) +
                 " file(s) the emulated sampler did not write (" + folder.Foreign().front() +
                 (folder.Foreign().size() > 1 ? ", ..." : "") + "); they are left as they are");
    }
    const uint32_t numbers = sampler.Config().sampleNumbers;
    uint32_t highest = 0;
    size_t outside = 0;
    for (const EmulatedSample& s : samples) {
        highest = std::max(highest, s.number);
        if (s.number == 0 || s.number > numbers) ++outside;
    }
    if (outside > 0) {
        error = "the memory folder " + folder.Dir() + " holds " + std::to_string(outside) +
                " sample(s) numbered above " + std::to_string(numbers) +
                ", the numbers the emulated sampler has; nothing was changed. Give it samples=" +
                std::to_string(highest) + " (or more) in --emulate";
        return false;
    }
    sampler.SetStoredSamples(std::move(samples));
    return true;
}

bool LoadSampleDump(const std::string& dir, std::vector<EmulatedSample>& samples, std::string& error) {
    CSampleMemoryFolder folder(dir);
    if (!folder.Load(samples, error)) return false;
    std::error_code ec;
    if (!fs::exists(PathFromUtf8(dir) / kMemoryManifest, ec)) {
        error = "cannot read " + Utf8FromPath(PathFromUtf8(dir) / kMemoryManifest);
        return false;
    }
    if (folder.Damaged().empty()) return true;
    error = folder.Damaged().front();
    samples.clear();
    return false;
}

bool SaveSampleMemory(const std::vector<EmulatedSample>& samples, const std::string& dir,
                      std::string& error) {
    CSampleMemoryFolder folder(dir);
    std::vector<EmulatedSample> before;
    std::string ignored;
    folder.Load(before, ignored, CSampleMemoryFolder::Read::Manifest);
    return folder.Save(samples, error) != CSampleMemoryFolder::Saved::Failed;
}

std::string MemoryFolderInUseText(const std::string& folder, long pid) {
    return "the emulated sampler's memory folder " + folder + " is in use by " +
           (pid > 0 ? "process " + std::to_string(pid) : std::string("another process"));
}
