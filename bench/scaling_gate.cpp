// The scaling gate: every list operation and every command over many items, timed at n and at 8n.
// Linear work takes about 8 times as long at 8n, n log n about 10 times, quadratic work 64 times; the gate
// fails when a ratio passes 16. It guards against growth; it is not a timed test of speed, so the sizes
// are small and each figure is the quickest of a few runs, in processor time. Usage: scaling_gate [--only
// NAME] [--scale K]
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "BenchSampler.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "base/CancelToken.h"
#include "samples/AutoMap.h"
#include "samples/CListHistory.h"
#include "samples/CSampleList.h"
#include "samples/ISampleListView.h"
#include "samples/KeyAllocation.h"
#include "samples/SampleSorting.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/ITransferObserver.h"
#include "transfer/TransferListUpdate.h"

using namespace kestrova::test;

namespace {

constexpr double kLimit = 16.0;
constexpr int kRuns = 5;
constexpr int kAttempts = 3;

// A view that keeps nothing but asks for every text, as a window would.
class NullView : public ISampleListView {
  public:
    void DeleteAllRows() override {}
    int InsertRow(int row, const std::string&) override { return row; }
    bool SetCell(int, int, const std::string&) override { return true; }
    void HideHints() override {}
    void SetCellTip(int, int, const std::string&) override {}
    void ShowCounts(const ListCounts&) override {}
    void ShowEraseRow(int) override {}
    void ShowKeyHint(KeyHint) override {}
};

// Short mono and stereo files, every fourth with a smpl chunk, a few names twice (the duplicate notes).
class Files {
  public:
    explicit Files(const std::string& folder) : m_folder(folder) {}
    // The first n files, made when first asked for.
    std::vector<std::string> First(int n) {
        while (int(m_paths.size()) < n) {
            const int i = int(m_paths.size());
            WavLayout layout;
            layout.channels = uint16_t(1 + i % 2);
            layout.data = Pcm16(Sine(440.0, 44100, 200, layout.channels));
            layout.withSmpl = i % 4 == 0;
            layout.unityNote = uint32_t(36 + i % 60);
            const std::string path =
                m_folder + "/s" + std::to_string(i % 97 == 5 ? i - 1 : i) + "_" + std::to_string(i) + ".wav";
            WriteFile(path, BuildWav(layout));
            m_paths.push_back(path);
        }
        return {m_paths.begin(), m_paths.begin() + n};
    }
    // A folder holding the first n files (links to them), for the commands.
    std::string Folder(int n) {
        std::string folder = m_folder + "/../set" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(folder, ec)) return folder;
        std::filesystem::create_directories(folder);
        for (const std::string& path : First(n))
            std::filesystem::create_hard_link(path,
                                              folder + "/" + std::filesystem::path(path).filename().string());
        return folder;
    }

  private:
    std::string m_folder;
    std::vector<std::string> m_paths;
};

// n entries as intake gives them, without files: names and keys spread, one in ten invalid.
std::list<SampleEntry> Entries(int n) {
    std::list<SampleEntry> out;
    uint32_t seed = 7;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        SampleEntry e;
        e.m_nNumber = i + 1;
        e.m_strName = "Sample " + std::to_string(seed % 50000);
        e.m_nRootKey = uint16_t(seed % 128);
        e.m_nLowKey = e.m_nHighKey = e.m_nRootKey;
        e.m_bValid = (seed >> 8) % 10 ? 1 : 0;
        e.m_nSampleRate = 44100;
        e.m_nChannels = 1;
        e.m_nBitsPerSample = 16;
        e.m_nLoopMode = 1;
        e.m_nDataWords = e.m_nFrames = 4410;
        e.m_dSeconds = 0.1;
        e.m_dKBytes = 8.6;
        e.m_strPath = "/samples/" + e.m_strName + ".wav";
        out.push_back(e);
    }
    return out;
}

// A list of n entries with a view, its rows built; not timed.
struct ViewedList {
    explicit ViewedList(int n) : list(&view) {
        list.m_sampleList = Entries(n);
        list.RebuildRows();
    }
    NullView view;
    CSampleList list;
};

std::string g_configHome;
double g_childSeconds = 0.0; // processor time of the commands run so far

// Runs kestrova-cli with its output thrown away; false when it did not exit with 0.
bool RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> all{KESTROVA_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    g_childSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One measure: prepare (not timed) and run the work for a size; run returns false when it failed.
struct Measure {
    std::string name;
    int n;
    std::function<std::function<bool()>(int size)> prepare;
};

// Processor time, this process's and its commands': what other programs on the machine do changes it
// much less than the wall clock.
double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9 + g_childSeconds;
}

// One run: the work at `size`, `times` over (each prepared beforehand, not timed).
double RunOnce(const Measure& m, int size, int times, bool& ok) {
    std::vector<std::function<bool()>> works;
    works.reserve(size_t(times));
    for (int t = 0; t < times; ++t)
        works.push_back(m.prepare(size));
    const double start = ProcessorSeconds();
    for (auto& work : works)
        ok = work() && ok;
    return ProcessorSeconds() - start;
}

struct Figures {
    double small = 1e30; // seconds for one work at n
    double large = 1e30; // the same at 8n
};

// The work at n runs 8 times as often as at 8n, so that both take about as long and share what the rest
// of the machine does; runs alternate, and each figure is the quickest of kRuns.
Figures TimeBoth(const Measure& m, int n, int times, bool& ok) {
    Figures f;
    for (int run = 0; run < kRuns; ++run) {
        f.small = std::min(f.small, RunOnce(m, n, 8 * times, ok) / (8 * times));
        f.large = std::min(f.large, RunOnce(m, 8 * n, times, ok) / times);
    }
    return f;
}

std::vector<Measure> Measures(Files& files, const std::string& scratch) {
    std::vector<Measure> all;
    const std::string emulate = "0:5=A5000+samples=65535+memory=4294967295";
    all.push_back({"AddFiles, one batch", 1000, [&files](int n) {
                       auto paths = std::make_shared<std::vector<std::string>>(files.First(n));
                       return std::function<bool()>([paths] {
                           NullView view;
                           CSampleList list(&view);
                           list.AddFiles(*paths);
                           return list.m_sampleList.size() == paths->size();
                       });
                   }});
    all.push_back({"AddFiles, file by file", 1000, [&files](int n) {
                       auto paths = std::make_shared<std::vector<std::string>>(files.First(n));
                       return std::function<bool()>([paths] {
                           NullView view;
                           CSampleList list(&view);
                           for (const std::string& path : *paths)
                               list.AddFiles({path});
                           return list.m_sampleList.size() == paths->size();
                       });
                   }});
    auto listOp = [](const std::function<void(CSampleList&)>& op) {
        return [op](int n) {
            auto viewed = std::make_shared<ViewedList>(n);
            return std::function<bool()>([viewed, op] {
                op(viewed->list);
                return true;
            });
        };
    };
    all.push_back({"sort by name", 1000, listOp([](CSampleList& l) { SortEntries(l, SortKey::Name); })});
    all.push_back({"sort by root", 1000, listOp([](CSampleList& l) { SortEntries(l, SortKey::Root); })});
    all.push_back({"erase one entry", 1000, listOp([](CSampleList& l) {
                       l.OnItemSelected(int(l.m_sampleList.size() / 2));
                       l.OnEraseNr();
                   })});
    all.push_back({"erase invalid", 1000, listOp([](CSampleList& l) { l.OnEraseInvalid(); })});
    all.push_back({"auto map", 1000, listOp([](CSampleList& l) { OnAutoMap(l); })});
    all.push_back({"renumber", 1000, listOp([](CSampleList& l) { Renumber(l, 36, 1, true); })});
    all.push_back({"rebuild rows", 1000, listOp([](CSampleList& l) { l.RebuildRows(); })});
    all.push_back({"undo snapshot", 8000, [](int n) {
                       auto entries = std::make_shared<std::list<SampleEntry>>(Entries(n));
                       return std::function<bool()>([entries] {
                           CListHistory history;
                           history.Record(*entries, "Auto Map");
                           const std::list<SampleEntry> back = history.Undo(*entries);
                           return back.size() == entries->size();
                       });
                   }});
    all.push_back({"batch to the emulator", 250, [&files](int n) {
                       struct Batch {
                           explicit Batch(const std::vector<std::string>& paths)
                               : sampler("0:5=A5000+samples=65535") {
                               list.AddFiles(paths);
                           }
                           BenchSampler sampler;
                           CSampleList list;
                       };
                       auto batch = std::make_shared<Batch>(files.First(n));
                       return std::function<bool()>([batch] {
                           BenchObserver observer(batch->list);
                           CancelToken cancel;
                           CBatchTransfer transfer(batch->list, batch->sampler, batch->sampler.Search());
                           transfer.m_packetPauseMs = 0;
                           transfer.Run(observer, cancel);
                           return transfer.Result().outcome == BatchOutcome::Completed;
                       });
                   }});
    auto command = [&files](const std::function<std::vector<std::string>(const std::string&, int)>& args) {
        return [&files, args](int n) {
            const std::vector<std::string> a = args(files.Folder(n), n);
            return std::function<bool()>([a] { return RunCli(a); });
        };
    };
    // info takes files only, as a shell's * gives them.
    auto info = [&files](const std::vector<std::string>& args) {
        return [&files, args](int n) {
            std::vector<std::string> a = args;
            for (const std::string& path : files.First(n))
                a.push_back(path);
            return std::function<bool()>([a] { return RunCli(a); });
        };
    };
    all.push_back({"kestrova-cli info", 1000, info({"info"})});
    all.push_back({"kestrova-cli info --json", 1000, info({"info", "--json"})});
    all.push_back({"kestrova-cli send", 500, command([emulate](const std::string& folder, int) {
                       return std::vector<std::string>{"send",  folder,           "--emulate",
                                                       emulate, "--packet-pause", "0"};
                   })});
    all.push_back({"kestrova-cli save", 500, command([scratch](const std::string& folder, int n) {
                       return std::vector<std::string>{"save", folder, "-o",
                                                       scratch + "/saved" + std::to_string(n) + ".sfz"};
                   })});
    // The memory folder is filled once per size by a send; the listing is what is timed.
    all.push_back({"kestrova-cli list (memory folder)", 500, [&files, emulate, scratch](int n) {
                       const std::string memory = scratch + "/memory" + std::to_string(n);
                       std::error_code ec;
                       if (!std::filesystem::exists(memory, ec))
                           RunCli({"send", files.Folder(n), "--emulate", emulate, "--packet-pause", "0",
                                   "--emulate-memory", memory});
                       return std::function<bool()>([emulate, memory] {
                           return RunCli({"list", "--emulate", emulate, "--emulate-memory", memory});
                       });
                   }});
    return all;
}

} // namespace

// One measure at n and 8n; true when its ratio stays within the limit.
bool Gate(const Measure& m, int n) {
    bool ok = true;
    // Work too short to time well is repeated, the same at 8n (at most 128 lists of n at a time).
    int times = 1;
    const double once = RunOnce(m, 8 * n, 1, ok);
    while (once * times < 0.03 && times < 16)
        times *= 2;
    // A ratio past the limit is measured again, twice at most: growth shows every time, a busy moment of
    // the machine does not.
    for (int attempt = 1; attempt <= kAttempts && ok; ++attempt) {
        const Figures f = TimeBoth(m, n, times, ok);
        const double ratio = f.large / std::max(f.small, 1e-9);
        const bool pass = ok && ratio <= kLimit;
        std::printf("%-34s %7d %10.3f %7d %10.3f %7.1f %s%s\n", m.name.c_str(), n, f.small * 1000, 8 * n,
                    f.large * 1000, ratio,
                    pass                        ? "ok"
                    : attempt < kAttempts && ok ? "past the limit, measured again"
                                                : "FAILED",
                    ok ? "" : " (the work itself failed)");
        std::fflush(stdout);
        if (pass) return true;
    }
    return false;
}

int main(int argc, char** argv) {
    std::string only;
    double scale = 1.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
        if (std::strcmp(argv[i], "--scale") == 0) scale = std::atof(argv[i + 1]);
    }
    TempDir dir;
    std::filesystem::create_directories(dir.File("files"));
    std::filesystem::create_directories(dir.File("scratch"));
    g_configHome = dir.File("config");
    Files files(dir.File("files"));
    const std::vector<Measure> measures = Measures(files, dir.File("scratch"));
    // The files of the largest measures, made once for all of them.
    int most = 0;
    for (const Measure& m : measures)
        most = std::max(most, std::max(1, int(m.n * scale)));
    files.First(8 * std::min(most, 1000));
    int failed = 0;
    std::printf("%-34s %7s %10s %7s %10s %7s\n", "measure (processor time)", "n", "t(n) ms", "8n", "t(8n) ms",
                "ratio");
    std::fflush(stdout);
    for (const Measure& m : measures) {
        if (!only.empty() && m.name.find(only) == std::string::npos) continue;
        const int n = std::max(1, int(m.n * scale));
        // Each measure in a process of its own, so that none finds the memory as another one left it.
        const pid_t pid = fork();
        if (pid == 0) {
            // Freed memory stays with the process: a large list must not pay for fresh pages that a small
            // one, made again in memory just freed, never pays for.
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
            mallopt(M_MMAP_THRESHOLD, 1 << 25);
            const bool pass = Gate(m, n);
            std::fflush(stdout);
            _exit(pass ? 0 : 1); // the folders belong to the gate's own process
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    std::printf("scaling gate: %d failed (limit: %.0f times the time for 8 times the items)\n", failed,
                kLimit);
    return failed == 0 ? 0 : 1;
}
