// Opening one preset of a real General MIDI bank with a fresh cache (FluidR3_GM 0:0 by default; set
// KESTROVA_SF2 and KESTROVA_SF2_PRESET for another), against libgig opening the same bank and reading the
// same samples, when the benchmark was built with libgig. Also the listing of all presets. Skipped when the
// bank is not there (Debian: apt-get install fluid-soundfont-gm).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "TempDir.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/Sf2Reader.h"

#ifdef KESTROVA_HAVE_GIG
#include <SF.h>
#endif

namespace {

std::string BankPath() {
    const char* env = std::getenv("KESTROVA_SF2");
    return env && *env ? env : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

std::string PresetChoice() {
    const char* env = std::getenv("KESTROVA_SF2_PRESET");
    return env && *env ? env : "0:0";
}

bool HaveBank(benchmark::State& state) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(BankPath(), ec)) return true;
    state.SkipWithError(("no bank at " + BankPath()).c_str());
    return false;
}

void BM_ListPresets(benchmark::State& state) {
    if (!HaveBank(state)) return;
    size_t presets = 0;
    for (auto _ : state)
        presets = ListSoundFontPresets(BankPath()).m_presets.size();
    state.counters["presets"] = double(presets);
}

// Every zone's sample written into an empty cache, as the first open of the preset does.
void BM_OpenPresetFreshCache(benchmark::State& state) {
    if (!HaveBank(state)) return;
    kestrova::test::TempDir dir;
    InstrumentOptions options;
    options.m_strPreset = PresetChoice();
    options.m_bKeepLayers = true;
    size_t regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir.File("cache"));
        options.m_strCacheDir = dir.File("cache");
        state.ResumeTiming();
        regions = ReadInstrument(BankPath(), options).m_regions.size();
    }
    state.counters["regions"] = double(regions);
}

#ifdef KESTROVA_HAVE_GIG
// libgig: the bank opened, and each sample the preset's zones play read once from the sample data.
void BM_LibgigReadsTheSameSamples(benchmark::State& state) {
    if (!HaveBank(state)) return;
    size_t samples = 0;
    std::vector<int16_t> buffer(16384);
    for (auto _ : state) {
        RIFF::File riff(BankPath());
        sf2::File bank(&riff);
        sf2::Preset* preset = nullptr;
        for (int i = 0; i < bank.GetPresetCount() && !preset; ++i) {
            sf2::Preset* p = bank.GetPreset(i);
            if (std::to_string(p->Bank) + ":" + std::to_string(p->PresetNum) == PresetChoice()) preset = p;
        }
        std::set<sf2::Sample*> read;
        for (int r = 0; preset && r < preset->GetRegionCount(); ++r) {
            sf2::Instrument* instrument = preset->GetRegion(r)->pInstrument;
            for (int z = 0; instrument && z < instrument->GetRegionCount(); ++z) {
                sf2::Sample* s = instrument->GetRegion(z)->GetSample();
                if (!s || !read.insert(s).second) continue;
                s->pCkSmpl->SetPos(uint64_t(s->Start) * 2);
                for (uint32_t done = 0; done < s->End - s->Start;) {
                    const uint32_t n = std::min<uint32_t>(16384, s->End - s->Start - done);
                    s->pCkSmpl->ReadInt16(buffer.data(), n);
                    done += n;
                }
            }
        }
        samples = read.size();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["samples"] = double(samples);
}
BENCHMARK(BM_LibgigReadsTheSameSamples)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
#endif

} // namespace

BENCHMARK(BM_ListPresets)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_OpenPresetFreshCache)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_MAIN();
