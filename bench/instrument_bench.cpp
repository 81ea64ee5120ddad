// Opening a SoundFont 2 bank of 100 MB (made when the benchmark starts): listing its presets, and taking a
// preset of 50 zones into the list, which writes every zone's sample into the cache. Each open runs in a
// child process of its own, so that its peak memory (peak_MB) is the open's alone; the bank never has to
// be held in memory whole.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Sf2Writer.h"
#include "TempDir.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/Sf2Reader.h"
#include "samples/CSampleList.h"

using namespace kestrova::test;

namespace {

constexpr int kZones = 50;
constexpr uint32_t kFrames = 1048576; // 2 MB of 16-bit points each: 100 MB in all

struct Bank {
    Bank() {
        Sf2Bank bank;
        Sf2Instrument instrument{"Big", {}};
        for (int i = 0; i < kZones; ++i) {
            Sf2Sample sample;
            sample.name = "Zone " + std::to_string(i);
            sample.frames = kFrames;
            sample.originalPitch = uint8_t(36 + i);
            bank.samples.push_back(sample);
            Sf2Zone zone;
            zone.sample = i;
            zone.lowKey = zone.highKey = 36 + i;
            instrument.zones.push_back(zone);
        }
        bank.instruments.push_back(instrument);
        bank.presets.push_back({"Big Preset", 0, 0, {0}});
        WriteSf2(path, bank);
    }
    TempDir dir;
    std::string path = dir.File("big.sf2");
    std::string cache = dir.File("cache");
};

const Bank& TheBank() {
    static Bank bank;
    return bank;
}

// Runs `work` in a child; the child's peak resident memory in MB, or -1 when it failed.
template <typename Work> double PeakMegabytesOf(Work work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_ListPresets(benchmark::State& state) {
    const Bank& bank = TheBank();
    double peak = 0;
    for (auto _ : state) {
        peak = PeakMegabytesOf([&] { return ListSoundFontPresets(bank.path).m_presets.size() == 1; });
        if (peak < 0) state.SkipWithError("the bank could not be listed");
    }
    state.counters["peak_MB"] = peak;
    state.counters["bank_MB"] = double(std::filesystem::file_size(bank.path)) / 1048576.0;
}

// cached 0: every zone is written out again; 1: the cache holds them from the run before.
void BM_OpenPreset(benchmark::State& state) {
    const Bank& bank = TheBank();
    const bool cached = state.range(0) != 0;
    double peak = 0;
    InstrumentOptions options;
    options.m_strPreset = "Big Preset";
    options.m_strCacheDir = bank.cache;
    auto open = [&] {
        CSampleList list;
        return AddInstrument(list, bank.path, options).m_nAdded == kZones;
    };
    if (cached) PeakMegabytesOf(open);
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            std::filesystem::remove_all(bank.cache);
            state.ResumeTiming();
        }
        peak = PeakMegabytesOf(open);
        if (peak < 0) state.SkipWithError("the preset could not be opened");
    }
    state.counters["peak_MB"] = peak;
    state.counters["zones"] = kZones;
}

} // namespace

BENCHMARK(BM_ListPresets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenPreset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
