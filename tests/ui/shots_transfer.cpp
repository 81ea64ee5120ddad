// Screenshots of the Sample Transfer page: empty, with ten files, during and after a transfer, and the
// auto-tune dialog.
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "Shots.h"
#include "ui/CAutoTuneDialog.h"

namespace {

struct ShotFile {
    const char* name;
    uint32_t frames;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t unityNote; // 0: no smpl chunk
    uint32_t fraction;
};

// Ten files as a person's kit would have them: drums, a looped pad, stereo, one 24-bit file.
const ShotFile kKit[] = {
    {"Kick 808", 22050, 1, 44100, 16, 36, 0},          {"Snare Tight", 17640, 1, 44100, 16, 38, 0},
    {"HiHat Closed", 8820, 1, 44100, 16, 42, 0},       {"HiHat Open", 26460, 1, 44100, 16, 46, 0},
    {"Tom Low", 30000, 1, 32000, 16, 45, 1u << 30},    {"Clap", 15000, 2, 44100, 16, 39, 0},
    {"Pad Strings C3", 88200, 2, 44100, 16, 60, 1u << 31}, {"Bass Pluck", 40000, 1, 48000, 16, 28, 0},
    {"Vox Ahh", 60000, 1, 22050, 16, 64, 3u << 30},    {"Room Tone 24bit", 20000, 2, 48000, 24, 0, 0},
};

std::string MakeKitFile(SampleTransferTestApp& t, const ShotFile& f) {
    kestrova::test::WavLayout layout;
    layout.channels = f.channels;
    layout.sampleRate = f.rate;
    layout.bitsPerSample = f.bits;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(220.0, f.rate, f.frames, f.channels));
    if (f.unityNote != 0) {
        layout.withSmpl = true;
        layout.unityNote = f.unityNote;
        layout.pitchFraction = f.fraction;
    }
    const std::string path = t.FilePath(std::string(f.name) + ".wav");
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

void FillKit(SampleTransferTestApp& t, bool validOnly) {
    std::vector<std::string> paths;
    for (const ShotFile& f : kKit)
        if (!validOnly || f.bits == 16) paths.push_back(MakeKitFile(t, f));
    t.Page()->AddFiles(paths);
}

bool Empty(const QString& file) {
    SampleTransferTestApp t;
    return t.Start() && SaveGrab(t.Window(), file);
}

bool Filled(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillKit(t, false);
    // A row chosen for editing, as a person would have it while naming samples.
    CSampleListCtrl* list = t.List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(2, 1)).center());
    return SaveGrab(t.Window(), file);
}

bool During(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillKit(t, true);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    // In the middle of the third sample.
    if (!WaitFor([&] {
            return t.Find<QProgressBar>("ctlTotalProgress")->value() >= 2 &&
                   t.Find<QProgressBar>("ctlPacketProgress")->value() >= 3;
        }))
        return false;
    QApplication::processEvents();
    const bool saved = t.Window()->grab().save(file);
    t.Page()->OnCancelTransfer();
    WaitFor([&] { return !t.Page()->IsTransferRunning(); });
    return saved;
}

bool After(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillKit(t, true);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    return QTest::qWaitFor([&] { return !t.Page()->IsTransferRunning(); }, 60000) && SaveGrab(t.Window(), file);
}

bool AutoTuneDialog(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillKit(t, false);
    QTest::mouseClick(t.Find<QPushButton>("btnAutoTune"), Qt::LeftButton);
    auto* dialog = t.Page()->findChild<CAutoTuneDialog*>();
    return dialog && QTest::qWaitForWindowExposed(dialog) && SaveGrab(dialog, file);
}

const ShotRegistrar transferShots[] = {
    ShotRegistrar({"transfer-empty", Empty}),
    ShotRegistrar({"transfer-ten-files", Filled}),
    ShotRegistrar({"transfer-running", During}),
    ShotRegistrar({"transfer-done", After}),
    ShotRegistrar({"transfer-autotune-dialog", AutoTuneDialog}),
};

} // namespace
