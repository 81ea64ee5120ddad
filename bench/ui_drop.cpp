// The desktop program: 10,000 files dropped on the Sample Transfer page, timed until the table holds them
// all and has been painted; with --send, then sent to the emulated sampler without a pause between
// packets, timed until the batch has ended and the list is empty.
// Usage: ui_drop_bench [FILES] [--send] (offscreen: QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SampleTransferTestApp.h"

namespace {

int Run(int files, bool send) {
    SampleTransferTestApp t("0:5=A5000+samples=65535");
    if (!t.Start()) {
        std::fprintf(stderr, "the program did not start or found no sampler\n");
        return 1;
    }
    std::vector<std::string> paths;
    paths.reserve(size_t(files));
    for (int i = 0; i < files; ++i)
        paths.push_back(t.MakeWav("drop" + std::to_string(i) + ".wav", 400));
    const auto start = std::chrono::steady_clock::now();
    t.Page()->AddFiles(paths);
    const bool shown = QTest::qWaitFor([&] { return t.List()->rowCount() == files; }, 60000);
    t.List()->viewport()->repaint();
    QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("drop of %d files: table of %d rows shown after %.3f s\n", files, t.List()->rowCount(),
                seconds);
    if (!shown) return 1;
    if (!send) return 0;
    t.App()->SetPacketPause(0);
    const auto begin = std::chrono::steady_clock::now();
    t.Page()->OnTransfer();
    const bool sent =
        QTest::qWaitFor([&] { return !t.Page()->IsTransferRunning() && t.List()->rowCount() == 0; }, 600000);
    const double batch = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const size_t stored = t.Bus()->FirstSampler()->StoredSamples().size();
    std::printf("batch of %d files: the list empty after %.3f s, %zu samples in the sampler\n", files, batch,
                stored);
    return sent && stored == size_t(files) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool send = argc > 2 && std::string(argv[2]) == "--send";
    return Run(argc > 1 ? std::atoi(argv[1]) : 10000, send);
}
