#include "emulator/SampleDump.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/DurableFile.h"
#include "base/Utf8Path.h"
#include "samples/WaveWriter.h"

namespace {

// Through .NAME.tmp, on the disk before the rename: a kill leaves the old file or the new one.
bool WriteFile(const std::filesystem::path& path, const void* data, size_t size, std::string& error) {
    const std::filesystem::path temp =
        path.parent_path() / PathFromUtf8("." + Utf8FromPath(path.filename()) + ".tmp");
    std::FILE* file = OpenUtf8File(Utf8FromPath(temp), "wb");
    bool ok = file != nullptr && std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 &&
              FlushToDisk(file);
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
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
    // The manifest last, once the files it names are on the disk.
    FlushFolderToDisk(dir);
    if (!WriteFile(PathFromUtf8(dir) / "manifest.json", text.data(), text.size(), error)) return false;
    FlushFolderToDisk(dir);
    return true;
}
