// AddFiles over a folder of generated WAV files: how many files the list takes in per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "samples/CSampleList.h"
#include "samples/ISampleListView.h"

using namespace kestrova::test;

namespace {

// A view that keeps nothing, so the figure is the list's own work.
class NullView : public ISampleListView {
  public:
    void DeleteAllRows() override {}
    int InsertRow(int row, const std::string&) override { return row; }
    bool SetCell(int, int, const std::string&) override { return true; }
    void HideHints() override {}
};

constexpr int kFiles = 1000;

// Generated once: 1,000 short mono and stereo files, every fourth one with a smpl chunk.
struct Folder {
    Folder() {
        for (int i = 0; i < kFiles; ++i) {
            WavLayout layout;
            layout.channels = static_cast<uint16_t>(1 + i % 2);
            layout.data = Pcm16(Sine(440.0, 44100, 2000, layout.channels));
            layout.withSmpl = i % 4 == 0;
            layout.unityNote = static_cast<uint32_t>(36 + i % 60);
            std::string path = dir.File("sample" + std::to_string(i) + ".wav");
            WriteFile(path, BuildWav(layout));
            paths.push_back(path);
        }
    }
    TempDir dir;
    std::vector<std::string> paths;
};

const Folder& Files() {
    static const Folder folder;
    return folder;
}

void BM_AddFiles(benchmark::State& state) {
    const Folder& folder = Files();
    NullView view;
    for (auto _ : state) {
        CSampleList list(&view);
        list.AddFiles(folder.paths);
        benchmark::DoNotOptimize(list.m_sampleList.size());
    }
    state.counters["files"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
