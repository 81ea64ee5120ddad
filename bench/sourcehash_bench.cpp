// What telling a changed source from an unchanged one costs: the first and last 64 KiB against the whole
// file (the cache's choice where the file system keeps no change time), over a 100 MB file in the page
// cache, so the figure is the hash's and the copying's, not the disk's.
#include <benchmark/benchmark.h>

#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "convert/ConvertCache.h"

namespace {

const std::string& File100MB() {
    static kestrova::test::TempDir dir;
    static const std::string path = [] {
        std::string p = dir.File("source.bin");
        std::vector<uint8_t> bytes(size_t(100) << 20);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 2654435761u >> 24);
        kestrova::test::WriteFile(p, bytes);
        return p;
    }();
    return path;
}

void BM_HeadAndTailHash(benchmark::State& state) {
    const std::string& path = File100MB();
    for (auto _ : state) {
        uint64_t hash = 0;
        CConvertCache::ContentHash(path, hash, false);
        benchmark::DoNotOptimize(hash);
    }
}
BENCHMARK(BM_HeadAndTailHash)->Unit(benchmark::kMillisecond);

void BM_WholeFileHash(benchmark::State& state) {
    const std::string& path = File100MB();
    for (auto _ : state) {
        uint64_t hash = 0;
        CConvertCache::ContentHash(path, hash, true);
        benchmark::DoNotOptimize(hash);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(100) << 20));
}
BENCHMARK(BM_WholeFileHash)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
