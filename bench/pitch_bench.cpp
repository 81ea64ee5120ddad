// DetectPitch against the same-size complex forward transform of FFTW.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "pitch/Fft.h"
#include "pitch/PitchDetector.h"
#include "samples/CSampleList.h"

#ifdef KESTROVA_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using kestrova::test::TempDir;

// 2^16, 2^20, one just above 2^20 (transform of 2^21) and 2^22 frames.
const std::vector<int64_t> kFrameCounts = {int64_t{1} << 16, int64_t{1} << 20, (int64_t{1} << 20) + 4410,
                                           int64_t{1} << 22};

TempDir& Folder() {
    static TempDir dir;
    return dir;
}

// One list per frame count, holding a mono 44.1 kHz file of a 440 Hz tone.
CSampleList& ListFor(int64_t frames) {
    // The library may call a benchmark function several times while it settles the iteration
    // count; the map lets those calls reuse the file and list instead of writing them again.
    static std::map<int64_t, std::unique_ptr<CSampleList>> lists;
    // A new key gets a null pointer, which the test below reads as not made yet; the reference
    // then fills that slot in the map.
    auto& list = lists[frames];
    if (!list) {
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, static_cast<uint32_t>(frames)));
        const std::string path = Folder().File("tone" + std::to_string(frames) + ".wav");
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
        list = std::make_unique<CSampleList>();
        list->AddFiles({path});
    }
    return *list;
}

void BM_DetectPitch(benchmark::State& state) {
    CSampleList& list = ListFor(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectPitch(list, 0));
    // N is the transform length, not the frame count: 65,536 frames plus any excess over a power
    // of two can need a longer transform, as 1,052,986 frames need 2,097,152.
    state.counters["N"] = static_cast<double>(TransformSizeFor(static_cast<uint64_t>(state.range(0))).n);
}

// Our transform alone (twiddles and butterflies), to show where DetectPitch spends its time.
void BM_OurTransform(benchmark::State& state) {
    const TransformSize size = TransformSizeFor(static_cast<uint64_t>(state.range(0)));
    std::vector<Complex> input(size.n), work(size.n), twiddles(size.n / 2);
    for (size_t i = 0; i < size.n; ++i)
        input[i] = {std::sin(0.01 * static_cast<double>(i)), 0.0};
    for (auto _ : state) {
        // The transform overwrites work, so each pass starts from a fresh copy of the input; the
        // copy is inside the timed part.
        work = input;
        // Refilled on every pass so that its cost counts, while FFTW's plan below is made once,
        // before timing starts.
        FillTwiddles(twiddles.data(), size.log2n);
        ForwardTransform(work.data(), twiddles.data(), size.log2n);
        benchmark::DoNotOptimize(work.data());
    }
}

#ifdef KESTROVA_HAVE_FFTW
void BM_FftwForward(benchmark::State& state) {
    const auto n = static_cast<int>(TransformSizeFor(static_cast<uint64_t>(state.range(0))).n);
    fftw_complex* in = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n));
    // Planning comes before the input is filled because FFTW's measuring modes overwrite the
    // arrays, should the flag ever change. The separate output array leaves the input intact, so
    // the timed loop needs no copy.
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i) {
        in[i][0] = std::sin(0.01 * i);
        in[i][1] = 0.0;
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    // Buffers from fftw_alloc_complex must be released with fftw_free, not free or delete.
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
#endif

// Gives each benchmark the same arguments, unit and clock. main depends on this: UseRealTime adds
// the "/real_time" ending to the names it looks up, and the shared unit lets the times be divided
// directly.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t frames : kFrameCounts)
        b->Arg(frames);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DetectPitch)->Apply(Sizes);
BENCHMARK(BM_OurTransform)->Apply(Sizes);
#ifdef KESTROVA_HAVE_FFTW
BENCHMARK(BM_FftwForward)->Apply(Sizes);
#endif

// Keeps the real time of every run, so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Stores the time per iteration under the full name, such as "BM_DetectPitch/65536/real_time".
    // Aggregate rows (mean, median) are passed over, and when a name is repeated the last run
    // wins.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        // Passes the runs on to the base class, without which the normal table would not be
        // printed.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is a mistake and ends
    // the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef KESTROVA_HAVE_FFTW
    std::printf("\nframes      N          DetectPitch/FFTW  transform/FFTW\n");
    for (int64_t frames : kFrameCounts) {
        std::string arg = "/"; // "/" + text trips GCC 12's -Wrestrict at -O3 (a false positive)
        arg.append(std::to_string(frames)).append("/real_time");
        const auto ours = reporter.m_times.find("BM_DetectPitch" + arg);
        const auto transform = reporter.m_times.find("BM_OurTransform" + arg);
        const auto fftw = reporter.m_times.find("BM_FftwForward" + arg);
        // A filter on the command line can leave benchmarks out, so a row needs both times and a
        // nonzero divisor. A missing transform time alone still prints the row, with 0.00 in the
        // last column.
        if (ours == reporter.m_times.end() || fftw == reporter.m_times.end() || fftw->second <= 0) continue;
        std::printf("%-11lld %-10llu %-17.2f %.2f\n", static_cast<long long>(frames),
                    static_cast<unsigned long long>(TransformSizeFor(static_cast<uint64_t>(frames)).n),
                    ours->second / fftw->second,
                    transform != reporter.m_times.end() ? transform->second / fftw->second : 0.0);
    }
#endif
    benchmark::Shutdown();
    return 0;
}
