// Host-side throughput of a receive: one 32 MB sample from the emulated sampler into a WAV file, through
// the real CScsiPort, the reply readers and the file writer. The sampler's packet length is the argument.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSampler.h"
#include "TempDir.h"
#include "base/CancelToken.h"
#include "emulator/CEmulatedSampler.h"
#include "memory/SampleReceive.h"

namespace {

constexpr uint32_t kBytes = 32u << 20;

void BM_Receive32MB(benchmark::State& state) {
    BenchSampler sampler("0:5=A4000+packetlen=" + std::to_string(state.range(0)));
    EmulatedSample s;
    s.number = 1;
    s.bits = 16;
    s.channels = 1;
    s.period = 22675;
    s.length = kBytes / 2;
    s.loopControl = 1;
    s.loopEnd = s.length;
    s.name = "big";
    s.words.resize(kBytes / 2);
    for (size_t i = 0; i < s.words.size(); ++i)
        s.words[i] = int16_t(i * 37);
    sampler.Bus().FirstSampler()->SetStoredSamples({s});
    kestrova::test::TempDir dir;
    CancelToken cancel;
    bool ok = true;
    for (auto _ : state) {
        ReceiveOptions options;
        options.folder = dir.Path();
        options.overwrite = true;
        ReceiveResult r = ReceiveSamples(*sampler.GetScsiPort(), sampler.Search(), {1}, options, {}, cancel);
        ok = ok && r.result.Completed();
    }
    if (!ok) state.SkipWithError("the receive did not complete");
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
    state.counters["MB"] =
        benchmark::Counter(double(kBytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Receive32MB)->Arg(2048)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
