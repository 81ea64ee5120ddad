// 100 MB of 24-bit 96 kHz stereo to 16-bit 48 kHz: Kestrova's conversion, then sox with the same settings
// (very high quality resampling, TPDF dither) on the same file, so the two figures come from one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "convert/FileConversion.h"

namespace {

constexpr uint64_t kBytes = 100'000'000;

// dir must stay declared before path, whose initializer calls dir.File; both are ready before the
// constructor body writes the file.
struct Source {
    kestrova::test::TempDir dir;
    std::string path = dir.File("big.wav");
    Source() {
        kestrova::test::WavLayout layout;
        layout.channels = 2;
        layout.sampleRate = 96000;
        layout.bitsPerSample = 24;
        // A frame is 2 channels of 3 bytes, so 100,000,000 / 6 gives 16,666,666 frames (99,999,996
        // bytes), about 174 seconds at 96 kHz.
        const size_t frames = kBytes / 6;
        layout.data.reserve(frames * 6);
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c) {
                // The peak of 4,000,000 stays under the signed 24-bit limit of 8,388,607. The
                // channels step by 0.03 and 0.04 radians per frame, about 458 and 611 Hz, so they
                // differ.
                const int v = int(std::lround(4000000.0 * std::sin(double(f) * (0.03 + 0.01 * c))));
                // WAV wants the low byte first; the casts keep the two's complement bits, so -1
                // becomes FF FF FF.
                layout.data.push_back(uint8_t(v));
                layout.data.push_back(uint8_t(v >> 8));
                layout.data.push_back(uint8_t(v >> 16));
            }
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    }
};

Source& TheSource() {
    static Source source;
    return source;
}

// Carries the time to BM_Sox100MB, which is registered second; it stays 0 when a filter leaves the
// Kestrova run out, and the ratio is then not reported.
double g_kestrovaSeconds = 0.0;

void Report(benchmark::State& state, double seconds) {
    state.counters["MB/s"] = double(kBytes) / 1e6 / seconds;
    state.counters["seconds"] = seconds;
}

void BM_KestrovaConvert100MB(benchmark::State& state) {
    Source& source = TheSource();
    const std::string out = source.dir.File("kestrova.wav");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ConversionOutcome outcome = ConvertToWave16(source.path, out, ConvertSettings{});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!outcome.m_bDone) state.SkipWithError(outcome.m_strProblem.c_str());
        state.SetIterationTime(seconds);
        g_kestrovaSeconds = seconds;
        Report(state, seconds);
    }
}
// Manual time makes the table show what SetIterationTime was given, and with one iteration the
// counters describe that same pass.
BENCHMARK(BM_KestrovaConvert100MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Sox100MB(benchmark::State& state) {
    Source& source = TheSource();
    const std::string out = source.dir.File("sox.wav");
    // -D: no automatic dither, the explicit one below; rate -v: very high quality.
    const std::string command = "sox -D '" + source.path + "' -b 16 '" + out + "' rate -v 48000 dither";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Blocks until the shell and sox have ended, so starting both processes counts in the sox
        // time.
        const int status = std::system(command.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) state.SkipWithError("sox is not installed or failed");
        state.SetIterationTime(seconds);
        Report(state, seconds);
        // Above 1 means Kestrova was faster: 3 s for sox against 1.5 s gives 2.
        if (g_kestrovaSeconds > 0.0) state.counters["kestrova_speed_vs_sox"] = seconds / g_kestrovaSeconds;
    }
}
BENCHMARK(BM_Sox100MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
