#include "emulator/SampleDump.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/ByteOrder.h"
#include "base/Utf8Path.h"

namespace {

void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(id[i]));
}

// Root key and cents as MIDI unity note and a fraction of a semitone (of 2^32).
void UnityNote(uint8_t key, int16_t cents, uint32_t& note, uint32_t& fraction) {
    int64_t total = int64_t(key) * 100 + cents;
    if (total < 0) total = 0;
    if (total > int64_t(127) * 100) total = int64_t(127) * 100;
    note = uint32_t(total / 100);
    fraction = uint32_t((uint64_t(total % 100) << 32) / 100);
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(static_cast<const char*>(data), std::streamsize(size));
    if (file) file.close();
    if (!file) {
        error = "cannot write " + Utf8FromPath(path) + ": check that the folder is writable";
        return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> BuildSampleWave(const EmulatedSample& s) {
    const uint32_t channels = s.channels == 0 ? 1 : s.channels;
    const uint32_t rate = s.period == 0 ? 0 : uint32_t(std::lround(1e9 / double(s.period)));
    const bool looped = s.loopControl == 0;
    const uint32_t dataBytes = uint32_t(s.words.size() * 2);
    const uint32_t smplBytes = 36 + (looped ? 24 : 0);

    std::vector<uint8_t> out;
    out.reserve(12 + 24 + 8 + dataBytes + 8 + smplBytes);
    PutId(out, "RIFF");
    AppendLe32(out, 4 + (8 + 16) + (8 + dataBytes + (dataBytes & 1)) + (8 + smplBytes));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    AppendLe32(out, 16);
    AppendLe16(out, 1); // PCM
    AppendLe16(out, channels);
    AppendLe32(out, rate);
    AppendLe32(out, rate * channels * 2);
    AppendLe16(out, channels * 2);
    AppendLe16(out, 16);
    PutId(out, "data");
    AppendLe32(out, dataBytes);
    for (int16_t word : s.words)
        AppendLe16(out, uint16_t(word));
    PutId(out, "smpl");
    AppendLe32(out, smplBytes);
    uint32_t note = 0, fraction = 0;
    UnityNote(s.pitch, s.fraction, note, fraction);
    AppendLe32(out, 0); // manufacturer
    AppendLe32(out, 0); // product
    AppendLe32(out, s.period);
    AppendLe32(out, note);
    AppendLe32(out, fraction);
    AppendLe32(out, 0); // SMPTE format
    AppendLe32(out, 0); // SMPTE offset
    AppendLe32(out, looped ? 1 : 0);
    AppendLe32(out, 0); // sampler data
    if (looped) {
        AppendLe32(out, 0); // cue point id
        AppendLe32(out, 0); // forward
        AppendLe32(out, s.loopStart);
        AppendLe32(out, s.loopEnd);
        AppendLe32(out, 0);
        AppendLe32(out, 0); // play forever
    }
    return out;
}

bool WriteSampleDump(const std::vector<EmulatedSample>& samples, const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(dir), ec);
    if (ec) {
        error = "cannot create the folder " + dir + ": " + ec.message();
        return false;
    }
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < samples.size(); ++i) {
        const EmulatedSample& s = samples[i];
        char file[32];
        std::snprintf(file, sizeof file, "sample-%03zu.wav", i + 1);
        std::vector<uint8_t> wave = BuildSampleWave(s);
        if (!WriteFile(PathFromUtf8(dir) / file, wave.data(), wave.size(), error)) return false;
        list.push_back({{"number", s.number},
                        {"name", s.name},
                        {"bits", s.bits},
                        {"channels", s.channels},
                        {"period", s.period},
                        {"length", s.length},
                        {"frames", s.Frames()},
                        {"loop_start", s.loopStart},
                        {"loop_end", s.loopEnd},
                        {"loop_control", s.loopControl},
                        {"pitch", s.pitch},
                        {"fraction", s.fraction},
                        {"file", file}});
    }
    // Names are printable already; replace anything that is not valid UTF-8 rather than fail.
    std::string text =
        nlohmann::json{{"samples", list}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += "\n";
    return WriteFile(PathFromUtf8(dir) / "manifest.json", text.data(), text.size(), error);
}
