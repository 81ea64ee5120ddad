#include "instrument/SfzRegionReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/AsciiText.h"
#include "base/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

bool ParseInt(const std::string& text, long long& value) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [stop, error] = std::from_chars(begin, end, value);
    return begin != end && error == std::errc() && stop == end;
}

bool ParseReal(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* stop = nullptr;
    value = std::strtod(text.c_str(), &stop);
    return stop == text.c_str() + text.size() && std::isfinite(value);
}

// The file under another letter case, where the file system tells them apart and the exact name is not
// there (kits made on Windows and macOS): each missing part of the path is looked up in its folder.
std::string FindIgnoringCase(const std::string& path) {
    const fs::path wanted = PathFromUtf8(path);
    fs::path at = wanted.root_path();
    std::error_code ec;
    for (const fs::path& part : wanted.relative_path()) {
        if (fs::exists(at / part, ec)) {
            at /= part;
            continue;
        }
        const std::string lower = AsciiLower(Utf8FromPath(part));
        bool found = false;
        size_t looked = 0;
        for (fs::directory_iterator it(at.empty() ? fs::path(".") : at, ec), end; !ec && it != end && !found;
             it.increment(ec)) {
            if (++looked > 100000) break;
            if (AsciiLower(Utf8FromPath(it->path().filename())) == lower) {
                at /= it->path().filename();
                found = true;
            }
        }
        if (!found) return "";
    }
    return Utf8FromPath(at);
}

class CRegionReader {
  public:
    CRegionReader(const SfzRegion& region, InstrumentContent& content)
        : m_region(region), m_content(content) {}

    const SfzValue* Find(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            auto it = m_region.m_opcodes.find(name);
            if (it != m_region.m_opcodes.end()) return &it->second;
        }
        return nullptr;
    }
    void Problem(const SfzValue& at, const std::string& what) {
        m_content.m_problems.push_back(at.m_strWhere + ": " + what);
    }

    // false (with a problem said) when the opcode is there and not a key.
    bool Key(std::initializer_list<const char*> names, int offset, bool& set, int& key) {
        const SfzValue* v = Find(names);
        if (!v) return true;
        int read = 0;
        if (!ParseSfzKey(v->m_strValue, read) || read + offset < 0 || read + offset > 127) {
            Problem(
                *v,
                *names.begin() + std::string("=") + v->m_strValue +
                    " is no key from 0 to 127 (a number or a note name such as c4); the region is left out");
            return false;
        }
        set = true;
        key = read + offset;
        return true;
    }

  private:
    const SfzRegion& m_region;
    InstrumentContent& m_content;
};

std::string RegionSamplePath(const std::string& folder, const SfzRegion& region, const std::string& sample) {
    std::string file = sample;
    std::replace(file.begin(), file.end(), '\\', '/');
    fs::path path = PathFromUtf8(file);
    if (path.is_absolute()) return Utf8FromPath(path.lexically_normal());
    // default_path is a prefix of the name, not a folder of its own: "Kit_" and "kick.wav" name Kit_kick.wav.
    if (auto it = region.m_opcodes.find("default_path"); it != region.m_opcodes.end()) {
        std::string defaultPath = it->second.m_strValue;
        std::replace(defaultPath.begin(), defaultPath.end(), '\\', '/');
        path = PathFromUtf8(defaultPath + file);
        if (path.is_absolute()) return Utf8FromPath(path.lexically_normal());
    }
    return Utf8FromPath((PathFromUtf8(folder) / path).lexically_normal());
}

// The file the region plays, and the source it was converted from; false when it has none the sampler
// can take.
bool ReadSample(const SfzRegion& region, const std::string& folder, CRegionReader& reader,
                InstrumentContent& content, InstrumentRegion& out, SfzTally& tally) {
    const SfzValue* sample = reader.Find({"sample"});
    if (!sample || sample->m_strValue.empty()) {
        content.m_problems.push_back(region.m_strWhere + ": the region has no sample=; it is left out");
        return false;
    }
    if (sample->m_strValue[0] == '*') {
        reader.Problem(*sample,
                       "sample=" + sample->m_strValue +
                           " is a generated sound, not a file the sampler can take; the region is left out");
        return false;
    }
    // Kestrova's own comment holds the name whole where the opcode could not.
    auto whole = region.m_kestrova.find("sample");
    out.m_strSample = RegionSamplePath(folder, region,
                                       whole != region.m_kestrova.end() ? whole->second : sample->m_strValue);
    if (std::error_code ec; !fs::exists(PathFromUtf8(out.m_strSample), ec)) {
        if (std::string other = FindIgnoringCase(out.m_strSample); !other.empty()) {
            if (tally.m_nCaseMatched++ == 0)
                tally.m_strCaseExample =
                    sample->m_strValue + " as " + Utf8FromPath(PathFromUtf8(other).filename());
            out.m_strSample = other;
        }
    }
    if (auto source = region.m_kestrova.find("source");
        source != region.m_kestrova.end() && !source->second.empty()) {
        fs::path path = PathFromUtf8(source->second);
        out.m_strSource =
            Utf8FromPath(path.is_absolute() ? path : (PathFromUtf8(folder) / path).lexically_normal());
    }
    return true;
}

// The key range and the root key, moved by note_offset and octave_offset; false when a key cannot be
// read or the range is the other way round.
bool ReadKeys(const SfzRegion& region, CRegionReader& reader, InstrumentContent& content,
              InstrumentRegion& out) {
    long long offset = 0;
    for (const char* name : {"note_offset", "octave_offset"}) {
        const SfzValue* v = reader.Find({name});
        long long value = 0;
        if (v && (!ParseInt(v->m_strValue, value) || value < -127 || value > 127)) {
            reader.Problem(*v, std::string(name) + "=" + v->m_strValue + " is no whole number; taken as 0");
            value = 0;
        }
        offset += std::string(name) == "octave_offset" ? 12 * value : value;
    }
    bool set = false;
    int key = 0;
    if (!reader.Key({"key"}, int(offset), set, key)) return false;
    if (set) {
        out.m_nLowKey = out.m_nHighKey = key;
        out.m_bRootSet = true;
        out.m_nRootKey = key;
    }
    bool lowSet = false, highSet = false;
    if (!reader.Key({"lokey"}, int(offset), lowSet, out.m_nLowKey)) return false;
    if (!reader.Key({"hikey"}, int(offset), highSet, out.m_nHighKey)) return false;
    // Without pitch_keycenter (or key) a player plays the sample as it is on key 60.
    if (!out.m_bRootSet) {
        out.m_bRootSet = true;
        out.m_nRootKey = 60;
    }
    if (const SfzValue* center = reader.Find({"pitch_keycenter"})) {
        if (AsciiLower(center->m_strValue) != "sample") {
            bool rootSet = false;
            if (!reader.Key({"pitch_keycenter"}, int(offset), rootSet, out.m_nRootKey)) return false;
            out.m_bRootSet = true;
        } else {
            out.m_bRootSet = false;
        }
    }
    if (out.m_nLowKey > out.m_nHighKey) {
        content.m_problems.push_back(region.m_strWhere + ": the key range " + std::to_string(out.m_nLowKey) +
                                     " to " + std::to_string(out.m_nHighKey) +
                                     " is the other way round (lokey above hikey); the region is left out");
        return false;
    }
    return true;
}

// Velocities, transpose and tune: a value that cannot be read is said and not used.
void ReadPlaying(CRegionReader& reader, InstrumentRegion& out) {
    for (auto [name, low] : {std::pair<const char*, bool>{"lovel", true}, {"hivel", false}}) {
        const SfzValue* v = reader.Find({name});
        long long value = 0;
        if (!v) continue;
        if (!ParseInt(v->m_strValue, value) || value < 0 || value > 127) {
            reader.Problem(*v, std::string(name) + "=" + v->m_strValue +
                                   " is no velocity from 0 to 127; not used");
            continue;
        }
        (low ? out.m_nLowVelocity : out.m_nHighVelocity) = int(value);
    }
    if (const SfzValue* v = reader.Find({"transpose"})) {
        long long value = 0;
        if (!ParseInt(v->m_strValue, value) || value < -127 || value > 127)
            reader.Problem(*v, "transpose=" + v->m_strValue + " is no whole number of semitones; not used");
        else
            out.m_nTranspose = int(value);
    }
    if (const SfzValue* v = reader.Find({"tune", "pitch"})) {
        double value = 0;
        if (!ParseReal(v->m_strValue, value) || std::fabs(value) > 12800)
            reader.Problem(*v, "tune=" + v->m_strValue + " is no number of cents; not used");
        else {
            out.m_bFineSet = true;
            out.m_dFineCents = value;
        }
    }
}

// The loop's mode, direction and points; what cannot be read leaves the file's loop as it is.
void ReadLoop(CRegionReader& reader, InstrumentRegion& out) {
    if (const SfzValue* v = reader.Find({"loop_mode", "loopmode"})) {
        const std::string mode = AsciiLower(v->m_strValue);
        if (mode == "no_loop" || mode == "one_shot")
            out.m_eLoop = InstrumentRegion::Loop::None;
        else if (mode == "loop_continuous" || mode == "loop_sustain")
            out.m_eLoop = InstrumentRegion::Loop::Forward;
        else
            reader.Problem(
                *v,
                "loop_mode=" + v->m_strValue +
                    " is none of no_loop, one_shot, loop_continuous, loop_sustain; the file's loop is kept");
    }
    if (const SfzValue* v = reader.Find({"loop_type", "looptype"});
        v && out.m_eLoop != InstrumentRegion::Loop::None) {
        const std::string type = AsciiLower(v->m_strValue);
        if (type == "backward") out.m_eLoop = InstrumentRegion::Loop::Backward;
    }
    const SfzValue* start = reader.Find({"loop_start", "loopstart"});
    const SfzValue* end = reader.Find({"loop_end", "loopend"});
    if (!start && !end) return;
    long long first = 0, last = 0;
    const bool good = start && end && ParseInt(start->m_strValue, first) && ParseInt(end->m_strValue, last) &&
                      first >= 0 && last >= first && last < 0xFFFFFFFFll;
    if (!good) {
        reader.Problem(start ? *start : *end,
                       "the loop needs both loop_start and loop_end, as frame numbers with the start first; "
                       "the file's loop is kept");
        return;
    }
    out.m_bLoopPointsSet = true;
    out.m_nLoopStart = uint32_t(first);
    out.m_nLoopEnd = uint32_t(last);
    // Without loop_mode the sample's own loop decides whether it loops (the points then move it).
}

} // namespace

bool ReadSfzRegion(const SfzRegion& region, const std::string& folder, InstrumentContent& content,
                   InstrumentRegion& out, SfzTally& tally) {
    CRegionReader reader(region, content);
    out.m_strWhere = region.m_strWhere;
    if (!ReadSample(region, folder, reader, content, out, tally) || !ReadKeys(region, reader, content, out))
        return false;
    ReadPlaying(reader, out);
    ReadLoop(reader, out);
    if (const SfzValue* label = reader.Find({"region_label"})) out.m_strName = label->m_strValue;
    if (auto name = region.m_kestrova.find("name"); name != region.m_kestrova.end())
        out.m_strName = name->second;
    if (auto from = region.m_kestrova.find("from"); from != region.m_kestrova.end())
        out.m_strOrigin = from->second;
    return true;
}

bool SfzRegionLeftOut(const SfzRegion& region, SfzTally& tally) {
    auto value = [&](const char* name) -> const std::string* {
        auto it = region.m_opcodes.find(name);
        return it == region.m_opcodes.end() ? nullptr : &it->second.m_strValue;
    };
    if (const std::string* trigger = value("trigger");
        trigger && (*trigger == "release" || *trigger == "release_key")) {
        ++tally.m_nRelease;
        return true;
    }
    if (const std::string* last = value("sw_last")) {
        const std::string* chosen = value("sw_default");
        if (!chosen) {
            if (tally.m_strFirstSwitch.empty()) tally.m_strFirstSwitch = *last;
            chosen = &tally.m_strFirstSwitch;
        }
        if (*last != *chosen) {
            ++tally.m_nSwitched;
            return true;
        }
    }
    const std::string* position = value("seq_position");
    const std::string* lorand = value("lorand");
    if ((position && *position != "1") || (lorand && std::strtod(lorand->c_str(), nullptr) > 0.0)) {
        ++tally.m_nRoundRobin;
        return true;
    }
    return false;
}

bool ParseSfzKey(const std::string& text, int& key) {
    long long number = 0;
    if (ParseInt(text, number)) {
        if (number < -1000 || number > 1000) return false;
        key = int(number);
        return true;
    }
    // The signs themselves stand for '#' and 'b' (U+266F, U+266D).
    for (const auto& [sign, ascii] :
         {std::pair<const char*, const char*>{"\xE2\x99\xAF", "#"}, {"\xE2\x99\xAD", "b"}})
        if (text.size() > 4 && text.compare(1, 3, sign) == 0)
            return ParseSfzKey(text.substr(0, 1) + ascii + text.substr(4), key);
    if (text.size() < 2) return false;
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    const char letter = char(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter < 'a' || letter > 'g') return false;
    int step = kSteps[letter - 'a'];
    size_t at = 1;
    if (text[at] == '#') {
        ++step;
        ++at;
    } else if (text[at] == 'b' && at + 1 < text.size()) {
        --step;
        ++at;
    }
    long long octave = 0;
    if (!ParseInt(text.substr(at), octave) || octave < -2 || octave > 10) return false;
    key = int((octave + 1) * 12 + step);
    return true;
}
