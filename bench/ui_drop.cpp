// The desktop program: 10,000 files dropped on the Sample Transfer page, timed until the table holds them
// all and has been painted. Usage: ui_drop_bench [FILES] (offscreen: QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SampleTransferTestApp.h"

namespace {

int Run(int files) {
    SampleTransferTestApp t;
    if (!t.Start()) {
        std::fprintf(stderr, "the program did not start or found no sampler\n");
        return 1;
    }
    std::vector<std::string> paths;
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
    return shown ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return Run(argc > 1 ? std::atoi(argv[1]) : 10000);
}
