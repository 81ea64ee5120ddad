// Sort and Auto Map over 100,000 entries: both must stay far below a second on the window's thread.
#include <benchmark/benchmark.h>

#include <list>
#include <random>
#include <string>

#include "samples/AutoMap.h"
#include "samples/SampleEntry.h"
#include "samples/SampleSorting.h"

namespace {

constexpr int kEntries = 100000;

// Built on the first call and then only copied, so each pass starts from the same unsorted list.
const std::list<SampleEntry>& Entries() {
    static const std::list<SampleEntry> entries = [] {
        std::list<SampleEntry> out;
        // The fixed seed gives the same entries in every run, which keeps figures comparable.
        std::mt19937 rng(3);
        for (int i = 0; i < kEntries; ++i) {
            SampleEntry e;
            // 100,000 entries share at most 50,000 names, so the sort has to deal with equal
            // names.
            e.m_strName = "Sample " + std::to_string(rng() % 50000);
            e.m_nRootKey = static_cast<uint16_t>(rng() % 128);
            // A remainder of 0 marks the entry invalid, about one in ten.
            e.m_bValid = rng() % 10 ? 1 : 0;
            e.m_strPath = "/samples/" + e.m_strName + ".wav";
            out.push_back(e);
        }
        return out;
    }();
    return entries;
}

void BM_Sort(benchmark::State& state) {
    const auto key = static_cast<SortKey>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Copied while the clock is stopped; sorting the previous result again would time an
        // already ordered list.
        std::list<SampleEntry> entries = Entries();
        state.ResumeTiming();
        SortEntryList(entries, key);
        benchmark::DoNotOptimize(entries.front().m_nRootKey);
        state.PauseTiming(); // freeing the copy is not part of the sort
        entries.clear();
        state.ResumeTiming();
    }
    state.SetLabel(key == SortKey::Name ? "name" : key == SortKey::Root ? "root" : "invalid/reverse");
}
BENCHMARK(BM_Sort)
    ->Arg(int(SortKey::Name))
    ->Arg(int(SortKey::Root))
    ->Arg(int(SortKey::InvalidReverse))
    ->Unit(benchmark::kMillisecond);

// Maps the entries in their generated order, with about 781 of them on each of the 128 root keys.
void BM_AutoMap(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // MapKeyRanges gets a fresh copy too, so no pass sees ranges set by the one before.
        std::list<SampleEntry> entries = Entries();
        state.ResumeTiming();
        MapKeyRanges(entries);
        benchmark::DoNotOptimize(entries.back().m_nHighKey);
        state.PauseTiming();
        entries.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutoMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
