#include "emulator/SampleMemoryFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "base/ByteOrder.h"
#include "base/Utf8Path.h"
#include "emulator/SampleDump.h"

namespace {

bool ReadAll(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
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

} // namespace

bool LoadSampleDump(const std::string& dir, std::vector<EmulatedSample>& samples, std::string& error) {
    samples.clear();
    const std::filesystem::path folder = PathFromUtf8(dir);
    std::vector<uint8_t> bytes;
    if (!ReadAll(folder / "manifest.json", bytes)) {
        error = "cannot read " + Utf8FromPath(folder / "manifest.json");
        return false;
    }
    nlohmann::json manifest = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("samples") ||
        !manifest["samples"].is_array()) {
        error = Utf8FromPath(folder / "manifest.json") + " is not a sample manifest ({\"samples\": [...]})";
        return false;
    }
    std::vector<EmulatedSample> loaded;
    size_t index = 0;
    for (const auto& item : manifest["samples"]) {
        ++index;
        const std::string where =
            Utf8FromPath(folder / "manifest.json") + ", sample " + std::to_string(index);
        auto number = [&](const char* key, uint64_t max, uint64_t& value) {
            if (!item.is_object() || !item.contains(key) || !item[key].is_number_integer()) return false;
            const int64_t v = item[key].get<int64_t>();
            if (v < 0 || uint64_t(v) > max) return false;
            value = uint64_t(v);
            return true;
        };
        uint64_t v[10] = {};
        const char* keys[] = {"number",     "bits",     "channels",     "period", "length",
                              "loop_start", "loop_end", "loop_control", "pitch"};
        const uint64_t limits[] = {0xFFFFFF, 255, 2, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 255, 255};
        for (size_t k = 0; k < std::size(keys); ++k) {
            if (!number(keys[k], limits[k], v[k])) {
                error = where + ": \"" + keys[k] + "\" is missing or out of range";
                return false;
            }
        }
        if (!item.contains("fraction") || !item["fraction"].is_number_integer() ||
            item["fraction"].get<int64_t>() < -32768 || item["fraction"].get<int64_t>() > 32767 ||
            !item.contains("name") || !item["name"].is_string() || !item.contains("file") ||
            !item["file"].is_string()) {
            error = where + ": \"fraction\", \"name\" or \"file\" is missing or wrong";
            return false;
        }
        const std::string file = item["file"].get<std::string>();
        // Only a file of the folder itself: a manifest must not make us read elsewhere.
        if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos ||
            file.find('\\') != std::string::npos) {
            error = where;
            error.append(": \"").append(file).append("\" is not a file name of this folder");
            return false;
        }
        EmulatedSample s;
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
        if (s.channels == 0) {
            error = where + ": no channels";
            return false;
        }
        std::string why;
        if (!ReadAll(folder / PathFromUtf8(file), bytes)) {
            error = where + ": cannot read " + Utf8FromPath(folder / PathFromUtf8(file));
            return false;
        }
        if (!ReadWords(bytes, s.channels, s.words, why)) {
            error = Utf8FromPath(folder / PathFromUtf8(file)) + ": " + why;
            return false;
        }
        s.words.resize(s.words.size() - s.words.size() % s.channels);
        // A later entry for the same number wins, as a later transfer would.
        std::erase_if(loaded, [&](const EmulatedSample& o) { return o.number == s.number; });
        loaded.push_back(std::move(s));
    }
    samples = std::move(loaded);
    return true;
}

bool SaveSampleMemory(std::vector<EmulatedSample> samples, const std::string& dir, std::string& error) {
    const std::filesystem::path folder = PathFromUtf8(dir);
    std::vector<std::string> before;
    std::vector<uint8_t> bytes;
    if (ReadAll(folder / "manifest.json", bytes)) {
        nlohmann::json old = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!old.is_discarded() && old.is_object() && old.contains("samples") && old["samples"].is_array())
            for (const auto& item : old["samples"])
                if (item.is_object() && item.contains("file") && item["file"].is_string())
                    before.push_back(item["file"].get<std::string>());
    }
    std::sort(samples.begin(), samples.end(),
              [](const EmulatedSample& a, const EmulatedSample& b) { return a.number < b.number; });
    if (!WriteSampleDump(samples, dir, error)) return false;
    for (const std::string& file : before) {
        // Only the dump's own names, only in this folder.
        if (file.rfind("sample-", 0) != 0 || file.find('/') != std::string::npos ||
            file.find('\\') != std::string::npos)
            continue;
        bool kept = false;
        for (size_t i = 0; i < samples.size() && !kept; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "sample-%03zu.wav", i + 1);
            kept = file == name;
        }
        std::error_code ec;
        if (!kept) std::filesystem::remove(folder / PathFromUtf8(file), ec);
    }
    return true;
}
