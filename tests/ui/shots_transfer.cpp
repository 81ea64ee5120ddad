// Screenshots of the Sample Transfer page: empty, with ten files, during and after a transfer, and the
// auto-tune dialog.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "DarkPalette.h"
#include "SampleTransferTestApp.h"
#include "Shots.h"
#include "ui/dialogs/CAutoTuneDialog.h"
#include "ui/dialogs/CFeedbackDialog.h"
#include "ui/pages/transfer/CWaveformView.h"

namespace {

// Takes pictures of the Sample Transfer page in its states, and of some other pages and a dialog
// in the dark palette. Kit entries are written as real WAV files and given to the page as paths,
// so it reads them as it would a person's files; the shot then clicks buttons or edits the list
// and grabs the window. Files must be complete before AddFiles, and a DarkPalette is declared
// before the app so that it outlives it.
struct ShotFile {
    const char* name;
    uint32_t frames;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t unityNote; // 0: no smpl chunk
    // Part of a semitone above unityNote in steps of 1/2^32, as the smpl chunk holds it: 1u << 30
    // is 25 cents, 1u << 31 is 50, 3u << 30 is 75.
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
    // Without a unity note the chunk is left out, and the fraction goes unused.
    if (f.unityNote != 0) {
        layout.withSmpl = true;
        layout.unityNote = f.unityNote;
        layout.pitchFraction = f.fraction;
    }
    // The name alone makes the path, so kit names must differ; LoopOneFile uses this to replace
    // the pad.
    std::string path = t.FilePath(std::string(f.name) + ".wav");
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

// validOnly leaves out the 24-bit file, so nine of the ten remain. The shots that transfer need
// this, because a list with an invalid entry is refused as a whole.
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
    // visualItemRect gives viewport coordinates, so the click goes to the viewport. Row 2 is the
    // third file.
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
            // Two samples are done and the third has sent some packets, so both bars stand
            // part-way. The slash keeps a total of 20 or more from matching.
            return t.Find<QLabel>("ctlTotalLabel")->text().startsWith("Total: 2/") &&
                   t.Find<QProgressBar>("ctlPacketProgress")->value() >= 3;
        }))
        return false;
    // Grabbed directly: the 50 ms wait in SaveGrab would let the transfer run on past this point.
    QApplication::processEvents();
    const bool saved = t.Window()->grab().save(file);
    t.Page()->OnCancelTransfer();
    // The batch is given time to stop before the app is destroyed.
    WaitFor([&] { return !t.Page()->IsTransferRunning(); });
    return saved;
}

bool After(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillKit(t, true);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    // Nine samples can take longer than the 5 s of WaitFor, so this waits up to a minute.
    return QTest::qWaitFor([&] { return !t.Page()->IsTransferRunning(); }, 60000) && SaveGrab(t.Window(), file);
}

bool AutoTuneDialog(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillKit(t, false);
    QTest::mouseClick(t.Find<QPushButton>("btnAutoTune"), Qt::LeftButton);
    // Looked up right after the click, so the button must open the dialog without blocking. If
    // none is found the shot fails.
    auto* dialog = t.Page()->findChild<CAutoTuneDialog*>();
    return dialog && QTest::qWaitForWindowExposed(dialog) && SaveGrab(dialog, file);
}

// Ten entries whose key ranges a person set by hand, several overlapping (a layered kit).
void SetOverlappingRanges(SampleTransferTestApp& t) {
    // One pair per list entry, taken in list order, so the list may hold ten entries at most.
    const int ranges[][2] = {{24, 40}, {30, 48}, {36, 60}, {40, 44}, {50, 72},
                             {55, 67}, {60, 84}, {72, 96}, {90, 100}, {100, 127}};
    int i = 0;
    for (SampleEntry& e : t.Page()->SampleList().m_sampleList) {
        e.m_nLowKey = uint16_t(ranges[i][0]);
        e.m_nHighKey = uint16_t(ranges[i][1]);
        // A root key outside its new range moves to the middle: 46 with the range 40 to 44 becomes
        // 42, while 38 within 30 to 48 stays.
        if (e.m_nRootKey < e.m_nLowKey || e.m_nRootKey > e.m_nHighKey)
            e.m_nRootKey = uint16_t((ranges[i][0] + ranges[i][1]) / 2);
        ++i;
    }
    // The entries were changed directly, behind the table's back, so its rows are built anew.
    t.Page()->SampleList().RebuildRows();
}

void LoopOneFile(SampleTransferTestApp& t) {
    // The pad gets a loop over its second half, so the waveform has loop lines to show.
    kestrova::test::WavLayout layout;
    layout.channels = 2;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(110.0, 44100, 88200, 2, 12000.0));
    layout.withSmpl = true;
    layout.unityNote = 60;
    layout.loopCount = 1;
    // Frame 44100 is the middle of the 88200 frames, and the end at 80000 stays inside the sound.
    layout.loopStart = 44100;
    layout.loopEnd = 80000;
    // Overwrites the pad that MakeKitFile wrote, so it must run after that and before the page
    // reads the file.
    kestrova::test::WriteFile(t.FilePath("Pad Strings C3.wav"), kestrova::test::BuildWav(layout));
}

bool Pictures(const QString& file, bool automap, bool dark, QSize size = QSize()) {
    // Held by pointer to be optional, and declared before the app so that it is destroyed after
    // it.
    std::unique_ptr<DarkPalette> palette;
    if (dark) palette = std::make_unique<DarkPalette>();
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    std::vector<std::string> paths;
    for (const ShotFile& f : kKit) paths.push_back(MakeKitFile(t, f));
    LoopOneFile(t);
    t.Page()->AddFiles(paths);
    if (automap)
        QTest::mouseClick(t.Find<QPushButton>("btnAutoMap"), Qt::LeftButton);
    else
        SetOverlappingRanges(t);
    // The looped pad chosen, so its waveform shows with the loop.
    CSampleListCtrl* list = t.List();
    // Searched by name, as the row may not match the kit's order. Row 0 is used if no name starts
    // with "Pad".
    int pad = 0;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->CellText(r, 1).startsWith("Pad")) pad = r;
    list->setCurrentCell(pad, 3);
    t.Page()->SetStatus("10 files added; 1 of them cannot be sent (24 bits)");
    // The default QSize() is invalid and keeps the window's own size. QSize(1, 1) is valid, and Qt
    // raises it to the window's minimum.
    if (size.isValid()) t.Window()->resize(size);
    // The waveform's summary becomes ready later than the selection. After 5 s the picture is
    // taken even without it.
    WaitFor([&] { return t.Page()->Waveform()->Model().summaryReady; });
    return SaveGrab(t.Window(), file);
}

// Another page in the dark palette; Preferences with its advice line showing (no sampler on the bus).
bool DarkPage(const QString& file, int tab) {
    DarkPalette palette;
    // Preferences gets a bus with only a disk, so its search ends without a sampler; other pages
    // get an A3000.
    SampleTransferTestApp t(tab == CPageTabCtrl::PreferencesPage ? "0:0=disk" : "0:5=A3000");
    if (!t.Start(tab != CPageTabCtrl::PreferencesPage)) return false;
    if (tab == CPageTabCtrl::PreferencesPage) {
        CPreferencesPage* prefs = t.Tabs()->GetPreferencesPage();
        prefs->OnSearch(false);
        // The search must be over before the grab, or the picture would show it running instead of
        // its result.
        WaitFor([&] { return !prefs->IsSearching(); });
    }
    t.Tabs()->setCurrentIndex(tab);
    return SaveGrab(t.Window(), file);
}

const ShotRegistrar transferShots[] = {
    ShotRegistrar({"preferences-not-found-dark",
                   [](const QString& f) { return DarkPage(f, CPageTabCtrl::PreferencesPage); }}),
    ShotRegistrar({"feedback-dialog-dark",
                   [](const QString& f) {
                       DarkPalette palette;
                       SampleTransferTestApp t;
                       if (!t.Start(false)) return false;
                       CFeedbackDialog dialog(t.App(), t.Window());
                       dialog.show();
                       return QTest::qWaitForWindowExposed(&dialog) && SaveGrab(&dialog, f);
                   }}),
    ShotRegistrar({"donate-dark", [](const QString& f) { return DarkPage(f, CPageTabCtrl::DonatePage); }}),
    ShotRegistrar({"pictures-automap", [](const QString& f) { return Pictures(f, true, false); }}),
    ShotRegistrar({"pictures-automap-dark", [](const QString& f) { return Pictures(f, true, true); }}),
    ShotRegistrar({"pictures-overlap", [](const QString& f) { return Pictures(f, false, false); }}),
    ShotRegistrar({"pictures-overlap-800x600",
                   [](const QString& f) { return Pictures(f, false, false, QSize(800, 600)); }}),
    // As small as the window can be made.
    ShotRegistrar({"pictures-overlap-smallest",
                   [](const QString& f) { return Pictures(f, false, false, QSize(1, 1)); }}),
    ShotRegistrar({"pictures-overlap-dark", [](const QString& f) { return Pictures(f, false, true); }}),
    ShotRegistrar({"transfer-empty", Empty}),
    ShotRegistrar({"transfer-ten-files", Filled}),
    ShotRegistrar({"transfer-running", During}),
    ShotRegistrar({"transfer-done", After}),
    ShotRegistrar({"transfer-autotune-dialog", AutoTuneDialog}),
};

} // namespace
