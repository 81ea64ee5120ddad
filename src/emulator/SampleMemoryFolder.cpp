#include "emulator/SampleMemoryFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/ByteOrder.h"
#include "base/DurableFile.h"
#include "base/Utf8Path.h"
#include "emulator/CEmulatedSampler.h"
#include "emulator/MemoryFolderLock.h"
#include "emulator/SampleDump.h"

namespace {

constexpr const char* kManifest = "manifest.json";
constexpr const char* kTempSuffix = ".tmp";

int g_faultPoint = 0;
int g_faultStep = 0;

// Before every change on the disk: where the kill test ends the process.
void Step() {
    if (g_faultPoint > 0 && ++g_faultStep == g_faultPoint) std::_Exit(kMemoryFolderFaultExit);
}

// FNV-1a over the file's bytes: enough to tell a torn or swapped file, and a name for its contents.
std::string Checksum(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001b3ull;
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool ReadAll(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* file = OpenUtf8File(Utf8FromPath(path), "rb");
    if (file == nullptr) return false;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// The 16-bit words of a PCM WAV file with the given channel count.
bool ReadWords(const std::vector<uint8_t>& b, uint32_t channels, std::vector<int16_t>& words,
               std::string& why) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        why = "not a WAV file";
        return false;
    }
    bool fmtSeen = false;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const std::string id(b.begin() + long(pos), b.begin() + long(pos) + 4);
        const uint64_t size = GetLe32(b.data() + pos + 4);
        const size_t body = pos + 8;
        if (size > b.size() - body) {
            why = "the chunk \"" + id + "\" runs past the end of the file";
            return false;
        }
        if (id == "fmt " && size >= 16) {
            if (GetLe16(b.data() + body) != 1 || GetLe16(b.data() + body + 14) != 16 ||
                GetLe16(b.data() + body + 2) != channels) {
                why = "not 16-bit PCM with " + std::to_string(channels) + " channel(s)";
                return false;
            }
            fmtSeen = true;
        } else if (id == "data") {
            if (!fmtSeen) break;
            words.resize(size_t(size / 2));
            for (size_t i = 0; i < words.size(); ++i)
                words[i] = int16_t(uint16_t(GetLe16(b.data() + body + 2 * i)));
            return true;
        }
        pos = body + size_t(size) + (size & 1);
    }
    why = fmtSeen ? "no data chunk" : "no fmt chunk before the data";
    return false;
}

// Only a plain name of the folder itself: a manifest must not make us read or write elsewhere.
bool PlainName(const std::string& file) {
    return !file.empty() && file != "." && file != ".." && file.find('/') == std::string::npos &&
           file.find('\\') == std::string::npos && file.find(':') == std::string::npos;
}

// The sample files this folder's saves write: "sample-" ... ".wav".
bool OurSampleFile(const std::string& name) {
    return name.size() > 11 && name.rfind("sample-", 0) == 0 && name.substr(name.size() - 4) == ".wav";
}

// One manifest entry into a sample; false with why (number set when it could be read).
bool ReadEntry(const nlohmann::json& item, const std::filesystem::path& folder, EmulatedSample& s,
               uint32_t& number, std::string& why) {
    auto field = [&](const char* key, uint64_t max, uint64_t& value) {
        if (!item.is_object() || !item.contains(key) || !item[key].is_number_integer()) return false;
        const int64_t v = item[key].get<int64_t>();
        if (v < 0 || uint64_t(v) > max) return false;
        value = uint64_t(v);
        return true;
    };
    uint64_t v[9] = {};
    const char* keys[] = {"number",     "bits",     "channels",     "period", "length",
                          "loop_start", "loop_end", "loop_control", "pitch"};
    const uint64_t limits[] = {0xFFFFFF, 255, 2, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 255, 255};
    for (size_t k = 0; k < std::size(keys); ++k) {
        if (!field(keys[k], limits[k], v[k])) {
            why = std::string("\"") + keys[k] + "\" is missing or out of range";
            return false;
        }
        if (k == 0) number = uint32_t(v[0]);
    }
    if (!item.contains("fraction") || !item["fraction"].is_number_integer() ||
        item["fraction"].get<int64_t>() < -32768 || item["fraction"].get<int64_t>() > 32767 ||
        !item.contains("name") || !item["name"].is_string() || !item.contains("file") ||
        !item["file"].is_string()) {
        why = "\"fraction\", \"name\" or \"file\" is missing or wrong";
        return false;
    }
    const std::string file = item["file"].get<std::string>();
    if (!PlainName(file)) {
        why = "\"" + file + "\" is not a file name of this folder";
        return false;
    }
    s.number = uint32_t(v[0]);
    s.bits = uint8_t(v[1]);
    s.channels = uint8_t(v[2]);
    s.period = uint32_t(v[3]);
    s.length = uint32_t(v[4]);
    s.loopStart = uint32_t(v[5]);
    s.loopEnd = uint32_t(v[6]);
    s.loopControl = uint8_t(v[7]);
    s.pitch = uint8_t(v[8]);
    s.fraction = int16_t(item["fraction"].get<int64_t>());
    s.name = item["name"].get<std::string>().substr(0, 255);
    // The key range set over MIDI; manifests of earlier versions have none (the range follows the key).
    if (item.contains("key_low") && item["key_low"].is_number_integer())
        s.keyLow = int16_t(std::clamp<int64_t>(item["key_low"].get<int64_t>(), -1, 127));
    if (item.contains("key_high") && item["key_high"].is_number_integer())
        s.keyHigh = int16_t(std::clamp<int64_t>(item["key_high"].get<int64_t>(), 0, 128));
    if (s.channels == 0) {
        why = "no channels";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadAll(folder / PathFromUtf8(file), bytes)) {
        why = "its file " + file + " cannot be read";
        return false;
    }
    // Manifests of earlier versions carry no checksum; their files are checked by their format only.
    if (item.contains("checksum") && (!item["checksum"].is_string() || item["checksum"] != Checksum(bytes))) {
        why = "its file " + file + " does not hold what the manifest says (another checksum)";
        return false;
    }
    std::string format;
    if (!ReadWords(bytes, s.channels, s.words, format)) {
        why = "its file " + file + ": " + format;
        return false;
    }
    s.words.resize(s.words.size() - s.words.size() % s.channels);
    uint64_t frames = 0;
    if (item.contains("frames") && (!field("frames", 0xFFFFFFFF, frames) || frames != s.Frames())) {
        why = "its file " + file + " holds " + std::to_string(s.Frames()) + " frames, the manifest " +
              (item["frames"].is_number_integer() ? std::to_string(item["frames"].get<int64_t>()) : "none");
        return false;
    }
    return true;
}

class CFolderWriter {
  public:
    explicit CFolderWriter(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // NAME gets bytes through NAME.tmp, flushed to the disk before the rename.
    bool Write(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
        const std::filesystem::path temp = m_folder / PathFromUtf8("." + name + kTempSuffix);
        const std::filesystem::path final = m_folder / PathFromUtf8(name);
        Step();
        std::FILE* file = OpenUtf8File(Utf8FromPath(temp), "wb");
        if (file == nullptr) return Fail("cannot write " + Utf8FromPath(temp), error);
        // In two halves, so that the kill test also finds a torn temporary file.
        const size_t half = bytes.size() / 2;
        bool ok = std::fwrite(bytes.data(), 1, half, file) == half && std::fflush(file) == 0;
        if (ok) Step();
        ok = ok && std::fwrite(bytes.data() + half, 1, bytes.size() - half, file) == bytes.size() - half &&
             std::fflush(file) == 0;
        if (ok) Step();
        ok = ok && FlushToDisk(file);
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return Fail("cannot write " + Utf8FromPath(temp) + " (is the disk full?)", error);
        }
        Step();
        std::error_code ec;
        std::filesystem::rename(temp, final, ec);
        if (ec) return Fail("cannot name " + Utf8FromPath(final) + ": " + ec.message(), error);
        return true;
    }
    bool SyncFolder(std::string& error) {
        Step();
        if (FlushFolderToDisk(Utf8FromPath(m_folder))) return true;
        return Fail("cannot flush the folder " + Utf8FromPath(m_folder) + " to the disk", error);
    }
    void Remove(const std::string& name) {
        Step();
        std::error_code ec;
        std::filesystem::remove(m_folder / PathFromUtf8(name), ec);
    }

  private:
    static bool Fail(const std::string& text, std::string& error) {
        error = text;
        return false;
    }
    std::filesystem::path m_folder;
};

nlohmann::json EntryOf(const EmulatedSample& s, const std::string& file, const std::string& checksum) {
    return {{"number", s.number},    {"name", s.name},
            {"bits", s.bits},        {"channels", s.channels},
            {"period", s.period},    {"length", s.length},
            {"frames", s.Frames()},  {"loop_start", s.loopStart},
            {"loop_end", s.loopEnd}, {"loop_control", s.loopControl},
            {"pitch", s.pitch},      {"fraction", s.fraction},
            {"key_low", s.keyLow},   {"key_high", s.keyHigh},
            {"file", file},          {"checksum", checksum}};
}

} // namespace

CSampleMemoryFolder::CSampleMemoryFolder(std::string dir) : m_dir(std::move(dir)) {}

CSampleMemoryFolder::~CSampleMemoryFolder() = default;

bool CSampleMemoryFolder::Lock(bool wait, const std::function<void(long pid)>& waiting,
                               const std::function<bool()>& stop, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(m_dir), ec);
    if (ec) {
        error = "cannot create the folder " + m_dir + ": " + ec.message();
        return false;
    }
    m_lock = CMemoryFolderLock::Take(m_dir, wait, waiting, stop, error);
    return m_lock != nullptr;
}

bool CSampleMemoryFolder::Load(std::vector<EmulatedSample>& samples, std::string& error) {
    samples.clear();
    m_damaged.clear();
    m_kept.clear();
    const std::filesystem::path folder = PathFromUtf8(m_dir);
    const std::string manifestPath = Utf8FromPath(folder / kManifest);
    std::error_code ec;
    if (!std::filesystem::exists(folder / kManifest, ec)) return true; // a new memory
    std::vector<uint8_t> bytes;
    if (!ReadAll(folder / kManifest, bytes)) {
        error = "cannot read " + manifestPath;
        return false;
    }
    const nlohmann::json manifest = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("samples") ||
        !manifest["samples"].is_array()) {
        error = manifestPath + " is not a sample manifest ({\"samples\": [...]})";
        return false;
    }
    size_t index = 0;
    for (const auto& item : manifest["samples"]) {
        ++index;
        EmulatedSample s;
        uint32_t number = 0;
        std::string why;
        if (!ReadEntry(item, folder, s, number, why)) {
            std::string name;
            if (item.is_object() && item.contains("name") && item["name"].is_string())
                name = " \"" + item["name"].get<std::string>().substr(0, 64) + "\"";
            std::string line = number > 0 ? "sample " + std::to_string(number)
                                          : "entry " + std::to_string(index) + " of " + manifestPath;
            line += name;
            line += " is damaged: " + why;
            m_damaged.push_back(std::move(line));
            m_kept.push_back({number, item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
            continue;
        }
        // A later entry for the same number wins, as a later transfer would.
        std::erase_if(samples, [&](const EmulatedSample& o) { return o.number == s.number; });
        samples.push_back(std::move(s));
    }
    return true;
}

bool CSampleMemoryFolder::Save(std::vector<EmulatedSample> samples, std::string& error) {
    const std::filesystem::path folder = PathFromUtf8(m_dir);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder " + m_dir + ": " + ec.message();
        return false;
    }
    std::sort(samples.begin(), samples.end(),
              [](const EmulatedSample& a, const EmulatedSample& b) { return a.number < b.number; });
    struct File {
        std::string name;
        std::string checksum;
        std::vector<uint8_t> bytes;
    };
    std::vector<File> files;
    std::vector<std::pair<uint32_t, nlohmann::json>> entries;
    std::set<uint32_t> held;
    for (const EmulatedSample& s : samples) {
        File f;
        f.bytes = BuildSampleWave(s);
        f.checksum = Checksum(f.bytes);
        f.name = "sample-" + f.checksum + ".wav";
        entries.emplace_back(s.number, EntryOf(s, f.name, f.checksum));
        held.insert(s.number);
        files.push_back(std::move(f));
    }
    std::set<std::string> named;
    for (const File& f : files)
        named.insert(f.name);
    // A damaged sample stays as it was, unless a sample now took its number.
    for (const KeptEntry& kept : m_kept) {
        if (kept.number != 0 && held.count(kept.number) != 0) continue;
        nlohmann::json item = nlohmann::json::parse(kept.json, nullptr, false);
        if (item.is_object() && item.contains("file") && item["file"].is_string() &&
            PlainName(item["file"].get<std::string>()))
            named.insert(item["file"].get<std::string>());
        entries.emplace_back(kept.number, std::move(item));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    nlohmann::json list = nlohmann::json::array();
    for (auto& e : entries)
        list.push_back(std::move(e.second));
    // Names are printable already; replace anything that is not valid UTF-8 rather than fail.
    std::string text =
        nlohmann::json{{"samples", list}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
        "\n";
    const std::vector<uint8_t> manifest(text.begin(), text.end());

    CFolderWriter writer(folder);
    // What a killed save left: temporary files, and sample files no manifest names (we hold the lock).
    std::vector<std::string> stray, unnamed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = Utf8FromPath(entry.path().filename());
        const std::string inner = name.size() > 5 ? name.substr(1, name.size() - 5) : std::string();
        if (name[0] == '.' && name.substr(name.size() - 4) == kTempSuffix &&
            (OurSampleFile(inner) || inner == kManifest))
            stray.push_back(name);
        if (OurSampleFile(name) && named.count(name) == 0) unnamed.push_back(name);
    }
    for (const std::string& name : stray)
        writer.Remove(name);

    // Nothing changed: nothing is written, not even a file's time.
    std::vector<uint8_t> before;
    bool same = ReadAll(folder / kManifest, before) && before == manifest;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; same && i < files.size(); ++i)
        same = ReadAll(folder / PathFromUtf8(files[i].name), bytes) && bytes == files[i].bytes;
    if (!same) {
        for (const File& f : files) {
            if (ReadAll(folder / PathFromUtf8(f.name), bytes) && bytes == f.bytes) continue;
            if (!writer.Write(f.name, f.bytes, error)) return false;
        }
        if (!writer.SyncFolder(error)) return false;
        if (!writer.Write(kManifest, manifest, error)) return false;
        if (!writer.SyncFolder(error)) return false;
    }
    // Only once the new manifest is on the disk do the files it no longer names go.
    for (const std::string& name : unnamed)
        writer.Remove(name);
    if (!unnamed.empty() || !stray.empty()) writer.SyncFolder(error);
    return true;
}

bool OpenMemoryFolder(CSampleMemoryFolder& folder, CEmulatedSampler& sampler, bool wait,
                      const std::function<void(long pid)>& waiting, const std::function<bool()>& stop,
                      const std::function<void(const std::string&)>& warn, std::string& error) {
    if (!folder.Lock(wait, waiting, stop, error)) return false;
    std::vector<EmulatedSample> samples;
    if (!folder.Load(samples, error)) return false;
    for (const std::string& line : folder.Damaged())
        if (warn) warn(line + "; it is left out, and kept in the folder as it is");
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
    if (!std::filesystem::exists(PathFromUtf8(dir) / kManifest, ec)) {
        error = "cannot read " + Utf8FromPath(PathFromUtf8(dir) / kManifest);
        return false;
    }
    if (folder.Damaged().empty()) return true;
    error = folder.Damaged().front();
    samples.clear();
    return false;
}

bool SaveSampleMemory(std::vector<EmulatedSample> samples, const std::string& dir, std::string& error) {
    CSampleMemoryFolder folder(dir);
    std::vector<EmulatedSample> before;
    std::string ignored;
    folder.Load(before, ignored);
    return folder.Save(std::move(samples), error);
}

void SetMemoryFolderFaultPoint(int step) {
    g_faultPoint = step;
    g_faultStep = 0;
}

std::string MemoryFolderInUseText(const std::string& folder, long pid) {
    return "the emulated sampler's memory folder " + folder + " is in use by " +
           (pid > 0 ? "process " + std::to_string(pid) : std::string("another process"));
}
