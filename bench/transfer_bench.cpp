// Host-side throughput of a batch: one 32 MB sample to the emulated A5000 (packet length 4096), no
// pause between packets, through the real CScsiPort and the same blocking call the programs make.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSampler.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "base/CancelToken.h"
#include "samples/CSampleList.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/ITransferObserver.h"
#include "transfer/TransferListUpdate.h"

namespace {

constexpr uint32_t kBytes = 32u << 20;

void BM_Send32MB(benchmark::State& state) {
    kestrova::test::TempDir dir;
    const std::string path = dir.File("big.wav");
    {
        std::vector<int16_t> words(kBytes / 2);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = int16_t(i * 37);
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(words);
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    }
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        BenchSampler sampler("0:5=A5000");
        CSampleList list;
        list.AddFiles({path});
        BenchObserver observer(list);
        CancelToken cancel;
        CBatchTransfer batch(list, sampler, sampler.Search());
        batch.m_packetPauseMs = 0;
        state.ResumeTiming();

        batch.Run(observer, cancel);

        state.PauseTiming();
        ok = ok && batch.Result().outcome == BatchOutcome::Completed;
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("the batch did not complete");
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
    // A rate counter: printed as "MB=.../s".
    state.counters["MB"] = benchmark::Counter(double(state.iterations()) * double(kBytes) / (1024.0 * 1024.0),
                                              benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Send32MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
