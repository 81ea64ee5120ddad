#include "emulator/SampleMemoryFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/ByteOrder.h"
#include "base/Crc32c.h"
#include "base/DurableFile.h"
#include "base/Utf8Path.h"
#include "emulator/CEmulatedSampler.h"
#include "emulator/MemoryFolderLock.h"
#include "emulator/SampleDump.h"
#include "emulator/SampleMemoryFolderFiles.h"

// Damage found when a sample's words are read, after the load: shared with the samples' readers.
struct MemoryFolderReport {
    std::mutex mutex;
    std::vector<std::string> lines;
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
};

namespace {

namespace fs = std::filesystem;

std::string DamageText(uint32_t number, const std::string& name, const std::string& why) {
    std::string line = "sample " + std::to_string(number);
    if (!name.empty()) line += " \"" + name.substr(0, 64) + "\"";
    return line + " is damaged: " + why;
}

// A sample's words in its file, read and checked when asked for.
class CFolderWords : public IStoredWords {
  public:
    CFolderWords(fs::path path, const EmulatedSample& header, std::string checksum, uint32_t frames,
                 std::string damage, std::shared_ptr<MemoryFolderReport> report)
        : m_path(std::move(path)), m_number(header.number), m_name(header.name), m_channels(header.channels),
          m_checksum(std::move(checksum)), m_frames(frames), m_damage(std::move(damage)),
          m_report(std::move(report)) {}
    uint32_t Frames() const override { return m_frames; }
    bool Read(std::vector<int16_t>& words, std::string& error) const override {
        if (!m_damage.empty()) {
            error = m_damage;
            return false;
        }
        std::string why;
        if (ReadMemorySampleFile(m_path, m_channels, m_checksum, words, why) &&
            words.size() == uint64_t(m_frames) * m_channels)
            return true;
        if (why.empty())
            why = "holds " + std::to_string(words.size() / m_channels) + " frames, the manifest " +
                  std::to_string(m_frames);
        else
            why = "its file " + Utf8FromPath(m_path.filename()) + " " + why;
        error = DamageText(m_number, m_name, why);
        if (m_report) m_report->Add(error);
        words.clear();
        return false;
    }

    std::unique_ptr<IReader> Open(std::string& error) const override {
        if (!m_damage.empty()) {
            error = m_damage;
            return nullptr;
        }
        uint64_t offset = 0, words = 0;
        std::string why;
        if (CheckMemorySampleFile(m_path, m_channels, m_checksum, offset, words, why) &&
            words == uint64_t(m_frames) * m_channels) {
            if (std::FILE* file = OpenUtf8File(Utf8FromPath(m_path), "rb"))
                return std::make_unique<CFileWords>(file, offset, words);
            why = "cannot be read";
        }
        Damaged(why.empty() ? "holds another frame count than the manifest's " + std::to_string(m_frames)
                            : why,
                error);
        return nullptr;
    }

  private:
    // The words of an open, checked file.
    class CFileWords : public IReader {
      public:
        CFileWords(std::FILE* file, uint64_t offset, uint64_t words)
            : m_file(file), m_offset(offset), m_words(words) {}
        ~CFileWords() override { std::fclose(m_file); }
        CFileWords(const CFileWords&) = delete;
        CFileWords& operator=(const CFileWords&) = delete;
        bool Read(uint64_t first, size_t count, int16_t* out) override {
            if (first > m_words || count > m_words - first) return false;
            if (first != m_next && std::fseek(m_file, long(m_offset + 2 * first), SEEK_SET) != 0)
                return false;
            auto* bytes = reinterpret_cast<uint8_t*>(out);
            if (std::fread(bytes, 2, count, m_file) != count) return false;
            for (size_t i = 0; i < count; ++i)
                out[i] = int16_t(uint16_t(GetLe16(bytes + 2 * i)));
            m_next = first + count;
            return true;
        }

      private:
        std::FILE* m_file;
        uint64_t m_offset, m_words;
        uint64_t m_next = ~uint64_t(0); // where the file stands, in words; unknown at first
    };

    void Damaged(const std::string& why, std::string& error) const {
        error = DamageText(m_number, m_name, "its file " + Utf8FromPath(m_path.filename()) + " " + why);
        if (m_report) m_report->Add(error);
    }

    fs::path m_path;
    uint32_t m_number;
    std::string m_name;
    uint32_t m_channels;
    std::string m_checksum;
    uint32_t m_frames;
    std::string m_damage;
    std::shared_ptr<MemoryFolderReport> m_report;
};

struct ParsedEntry {
    EmulatedSample s; // the header's fields
    uint32_t number = 0;
    std::string file, checksum;
    bool haveBytes = false, haveFrames = false;
    uint64_t bytes = 0, frames = 0;
};

// One manifest entry's fields; false with why (number set when it could be read).
bool ParseEntry(const nlohmann::json& item, ParsedEntry& p, std::string& why) {
    auto field = [&](const char* key, uint64_t max, uint64_t& value) {
        if (!item.is_object() || !item.contains(key) || !item[key].is_number_integer()) return false;
        const int64_t v = item[key].get<int64_t>();
        if (v < 0 || uint64_t(v) > max) return false;
        value = uint64_t(v);
        return true;
    };
    EmulatedSample& s = p.s;
    if (item.is_object() && item.contains("name") && item["name"].is_string())
        s.name = item["name"].get<std::string>().substr(0, 255);
    uint64_t v[9] = {};
    const char* keys[] = {"number",     "bits",     "channels",     "period", "length",
                          "loop_start", "loop_end", "loop_control", "pitch"};
    const uint64_t limits[] = {0xFFFFFF, 255, 2, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 255, 255};
    for (size_t k = 0; k < std::size(keys); ++k) {
        if (!field(keys[k], limits[k], v[k])) {
            why = std::string("\"") + keys[k] + "\" is missing or out of range";
            return false;
        }
        if (k == 0) p.number = s.number = uint32_t(v[0]);
    }
    s.bits = uint8_t(v[1]);
    s.channels = uint8_t(v[2]);
    s.period = uint32_t(v[3]);
    s.length = uint32_t(v[4]);
    s.loopStart = uint32_t(v[5]);
    s.loopEnd = uint32_t(v[6]);
    s.loopControl = uint8_t(v[7]);
    s.pitch = uint8_t(v[8]);
    if (!item.contains("fraction") || !item["fraction"].is_number_integer() ||
        item["fraction"].get<int64_t>() < -32768 || item["fraction"].get<int64_t>() > 32767 ||
        !item.contains("name") || !item["name"].is_string() || !item.contains("file") ||
        !item["file"].is_string()) {
        why = "\"fraction\", \"name\" or \"file\" is missing or wrong";
        return false;
    }
    s.fraction = int16_t(item["fraction"].get<int64_t>());
    // The key range set over MIDI; manifests of earlier versions have none (the range follows the key).
    if (item.contains("key_low") && item["key_low"].is_number_integer())
        s.keyLow = int16_t(std::clamp<int64_t>(item["key_low"].get<int64_t>(), -1, 127));
    if (item.contains("key_high") && item["key_high"].is_number_integer())
        s.keyHigh = int16_t(std::clamp<int64_t>(item["key_high"].get<int64_t>(), 0, 128));
    p.file = item["file"].get<std::string>();
    if (!PlainMemoryFileName(p.file)) {
        why = "\"" + p.file + "\" is not a file name of this folder";
        return false;
    }
    if (s.channels == 0) {
        why = "no channels";
        return false;
    }
    // Manifests of earlier versions carry no checksum, size or frames.
    if (item.contains("checksum")) {
        if (!item["checksum"].is_string()) {
            why = "\"checksum\" is wrong";
            return false;
        }
        p.checksum = item["checksum"].get<std::string>();
    }
    p.haveBytes = item.contains("bytes");
    if (p.haveBytes && !field("bytes", 0xFFFFFFFFFFull, p.bytes)) {
        why = "\"bytes\" is wrong";
        return false;
    }
    p.haveFrames = item.contains("frames");
    if (p.haveFrames && !field("frames", 0xFFFFFFFF, p.frames)) {
        why = "\"frames\" is wrong";
        return false;
    }
    return true;
}

std::string Compact(const nlohmann::json& item) {
    return item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool SameHeader(const EmulatedSample& a, const EmulatedSample& b) {
    return a.number == b.number && a.bits == b.bits && a.channels == b.channels && a.period == b.period &&
           a.length == b.length && a.loopStart == b.loopStart && a.loopEnd == b.loopEnd &&
           a.loopControl == b.loopControl && a.pitch == b.pitch && a.fraction == b.fraction &&
           a.name == b.name && a.keyLow == b.keyLow && a.keyHigh == b.keyHigh;
}

uint32_t WordsCrc(const std::vector<int16_t>& words) {
    return Crc32c(words.data(), words.size() * sizeof(int16_t));
}

EmulatedSample HeaderOf(const EmulatedSample& s) {
    EmulatedSample h = s;
    h.words.clear();
    h.words.shrink_to_fit();
    h.stored.reset();
    h.wordsPending = false;
    return h;
}

} // namespace

CSampleMemoryFolder::CSampleMemoryFolder(std::string dir) : m_dir(std::move(dir)) {}

CSampleMemoryFolder::~CSampleMemoryFolder() = default;

bool CSampleMemoryFolder::Lock(bool wait, const std::function<void(long pid)>& waiting,
                               const std::function<bool()>& stop, std::string& error) {
    std::error_code ec;
    fs::create_directories(PathFromUtf8(m_dir), ec);
    if (ec) {
        error = "cannot create the folder " + m_dir + ": " + ec.message();
        return false;
    }
    // A file size limit (ulimit -f) must end a save with an error, not the program with a signal.
    KeepRunningPastFileSizeLimit();
    m_lock = CMemoryFolderLock::Take(m_dir, wait, waiting, stop, error);
    return m_lock != nullptr;
}

std::vector<std::string> CSampleMemoryFolder::Damaged() const {
    if (!m_report) return {};
    std::lock_guard<std::mutex> lock(m_report->mutex);
    return m_report->lines;
}

bool CSampleMemoryFolder::Load(std::vector<EmulatedSample>& samples, std::string& error, Read read) {
    samples.clear();
    m_entries.clear();
    m_unnumbered.clear();
    m_named.clear();
    m_foreign.clear();
    m_report = std::make_shared<MemoryFolderReport>();
    const fs::path folder = PathFromUtf8(m_dir);
    const std::string manifestPath = Utf8FromPath(folder / kMemoryManifest);
    std::error_code ec;
    if (!fs::exists(folder / kMemoryManifest, ec)) { // a new memory
        NoteForeignFiles();
        return true;
    }
    std::string text;
    if (std::FILE* file = OpenUtf8File(manifestPath, "rb")) {
        char chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            text.append(chunk, got);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) text.clear();
    }
    const nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
    if (text.empty() || manifest.is_discarded() || !manifest.is_object() || !manifest.contains("samples") ||
        !manifest["samples"].is_array()) {
        error = text.empty() ? "cannot read " + manifestPath
                             : manifestPath + " is not a sample manifest ({\"samples\": [...]})";
        return false;
    }
    size_t index = 0;
    for (const auto& item : manifest["samples"]) {
        ++index;
        ParsedEntry p;
        std::string why;
        bool ok = ParseEntry(item, p, why);
        if (!p.file.empty() && PlainMemoryFileName(p.file)) m_named.insert(p.file);
        if (!ok && p.number == 0) {
            std::string line = "entry " + std::to_string(index);
            line += " of " + manifestPath + " is damaged: ";
            line += why;
            m_report->Add(line);
            m_unnumbered.push_back(Compact(item));
            continue;
        }
        const fs::path path = folder / PathFromUtf8(p.file);
        if (ok) {
            const uintmax_t size = fs::file_size(path, ec);
            if (ec) {
                ok = false;
                why = "its file " + p.file + " cannot be read";
            } else if (p.haveBytes && size != p.bytes) {
                ok = false;
                why = "its file " + p.file + " holds " + std::to_string(size) + " bytes, the manifest " +
                      std::to_string(p.bytes);
            }
        }
        Entry e;
        e.file = p.file;
        e.checksum = p.checksum;
        e.json = Compact(item);
        EmulatedSample s = p.s;
        // Without the frames in the manifest (an earlier version's) the file tells them.
        if (ok && (read == Read::Everything || !p.haveFrames)) {
            if (!ReadMemorySampleFile(path, s.channels, p.checksum, s.words, why)) {
                ok = false;
                why.insert(0, "its file " + p.file + " ");
            } else if (p.haveFrames && p.frames != s.Frames()) {
                ok = false;
                why = "its file " + p.file + " holds " + std::to_string(s.Frames()) +
                      " frames, the manifest " + std::to_string(p.frames);
            } else {
                p.frames = s.Frames();
                e.wordsKnown = true;
                e.wordsCrc = WordsCrc(s.words);
            }
        }
        if (!ok) {
            e.damage = DamageText(p.number, p.s.name, why);
            m_report->Add(e.damage);
            s.words.clear();
            if (!p.haveFrames) p.frames = 0;
        }
        e.source =
            std::make_shared<CFolderWords>(path, s, p.checksum, uint32_t(p.frames), e.damage, m_report);
        s.stored = e.source;
        s.wordsPending = !e.wordsKnown;
        e.header = HeaderOf(s);
        // A later entry for the same number wins, as a later transfer would.
        std::erase_if(samples, [&](const EmulatedSample& o) { return o.number == s.number; });
        samples.push_back(std::move(s));
        m_entries[p.number] = std::move(e);
    }
    NoteForeignFiles();
    return true;
}

void CSampleMemoryFolder::NoteForeignFiles() {
    m_foreign.clear();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(PathFromUtf8(m_dir), ec)) {
        const std::string name = Utf8FromPath(entry.path().filename());
        if (name == kMemoryManifest || name == ".lock" || m_named.count(name) != 0 ||
            OurMemoryTempName(name) || OurMemoryFileName(name))
            continue;
        m_foreign.push_back(name);
    }
    std::sort(m_foreign.begin(), m_foreign.end());
}

bool CSampleMemoryFolder::Unchanged(const EmulatedSample& s, const Entry& e) const {
    if (!e.damage.empty() || !SameHeader(s, e.header)) return false;
    if (s.wordsPending) return s.stored != nullptr && s.stored == e.source;
    return e.wordsKnown && WordsCrc(s.words) == e.wordsCrc;
}
