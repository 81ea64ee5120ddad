// Intake of many files: the list's own reading, kestrova-cli info with and without --json, and libsndfile
// opening and closing the same files (in this process, and as a program of its own as a user would time
// it). The CLI runs report their peak memory, so a run over 5,000 and one over 20,000 files show how it
// grows with the number of files.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "samples/CSampleList.h"
#include "samples/ISampleListView.h"

using namespace kestrova::test;

namespace {

constexpr int kMostFiles = 20000;
const char* g_self = nullptr;

class NullView : public ISampleListView {
  public:
    void DeleteAllRows() override {}
    int InsertRow(int row, const std::string&) override { return row; }
    bool SetCell(int, int, const std::string&) override { return true; }
    void HideHints() override {}
};

// 20,000 short mono and stereo files, every fourth one with a smpl chunk; made once.
struct Folder {
    Folder() {
        for (int i = 0; i < kMostFiles; ++i) {
            WavLayout layout;
            layout.channels = static_cast<uint16_t>(1 + i % 2);
            layout.data = Pcm16(Sine(440.0, 44100, 400, layout.channels));
            layout.withSmpl = i % 4 == 0;
            layout.unityNote = static_cast<uint32_t>(36 + i % 60);
            std::string path = dir.File("sample" + std::to_string(i) + ".wav");
            WriteFile(path, BuildWav(layout));
            paths.push_back(path);
        }
    }
    std::vector<std::string> First(int64_t n) const { return {paths.begin(), paths.begin() + n}; }
    TempDir dir;
    std::vector<std::string> paths;
};

const Folder& Files() {
    static const Folder folder;
    return folder;
}

void OpenAndCloseWithLibsndfile(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        SF_INFO info{};
        if (SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info)) sf_close(f);
    }
}

// Runs a program with its output thrown away; the wall time and its peak memory in KiB.
double RunProgram(const std::vector<std::string>& args, long& maxRssKiB) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    maxRssKiB = usage.ru_maxrss;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TimeProgram(benchmark::State& state, std::vector<std::string> args) {
    const std::vector<std::string> files = Files().First(state.range(0));
    args.insert(args.end(), files.begin(), files.end());
    long rss = 0;
    for (auto _ : state)
        state.SetIterationTime(RunProgram(args, rss));
    state.counters["peak_MiB"] = static_cast<double>(rss) / 1024.0;
    state.counters["files"] = static_cast<double>(files.size());
}

void BM_ListIntake(benchmark::State& state) {
    const std::vector<std::string> files = Files().First(state.range(0));
    NullView view;
    for (auto _ : state) {
        CSampleList list(&view);
        list.AddFiles(files);
        benchmark::DoNotOptimize(list.m_sampleList.size());
    }
}

void BM_LibsndfileOpenClose(benchmark::State& state) {
    const std::vector<std::string> files = Files().First(state.range(0));
    for (auto _ : state)
        OpenAndCloseWithLibsndfile(files);
}

void BM_CliInfo(benchmark::State& state) {
    TimeProgram(state, {KESTROVA_CLI_PATH, "info"});
}

void BM_CliInfoJson(benchmark::State& state) {
    TimeProgram(state, {KESTROVA_CLI_PATH, "info", "--json"});
}

void BM_LibsndfileProgram(benchmark::State& state) {
    TimeProgram(state, {g_self, "--sndfile-open-close"});
}

BENCHMARK(BM_ListIntake)->Arg(kMostFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibsndfileOpenClose)->Arg(kMostFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliInfo)->Arg(5000)->Arg(kMostFiles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliInfoJson)->Arg(5000)->Arg(kMostFiles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibsndfileProgram)->Arg(5000)->Arg(kMostFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Called again by itself: the libsndfile program of the comparison.
    if (argc > 1 && std::strcmp(argv[1], "--sndfile-open-close") == 0) {
        OpenAndCloseWithLibsndfile({argv + 2, argv + argc});
        return 0;
    }
    g_self = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
