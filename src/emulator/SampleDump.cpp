/*
 * Exports emulated samples as WAV files with a JSON manifest beside them. WriteSampleDump creates
 * the folder, has BuildSampleWave turn each sample into WAV bytes, writes them and collects one
 * manifest entry per sample; the manifest is written last, so it comes after the files it names.
 */
#include "emulator/SampleDump.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/Utf8Path.h"
#include "samples/WaveWriter.h"

namespace {

// The close is part of the check because buffered data may reach the disk only then, and a full
// disk would show up there. After an earlier failure the later steps are skipped and the stream
// stays in its failed state.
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

// A channel count of 0 is written as mono. The period is in nanoseconds, so the rate is 1e9
// divided by it, rounded: 22676 gives 44099 Hz. A period of 0 gives rate 0 instead of a division
// by zero.
std::vector<uint8_t> BuildSampleWave(const EmulatedSample& s) {
    const uint16_t channels = s.channels == 0 ? 1 : s.channels;
    const uint32_t rate = s.period == 0 ? 0 : uint32_t(std::lround(1e9 / double(s.period)));
    WaveFacts facts;
    facts.m_nRootKey = s.pitch;
    facts.m_dFineCents = s.fraction;
    facts.m_bLoop = s.loopControl == 0;
    facts.m_loop = LoopPoints{s.loopStart, s.loopEnd};
    facts.m_nSamplePeriod = s.period;
    facts.m_strName = s.name;
    return BuildWave(rate, channels, s.words.data(), s.words.size(), facts);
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
        // The file is numbered by position in the list, not by s.number, so two samples with the
        // same number still get separate files. The first is sample-001.wav.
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
