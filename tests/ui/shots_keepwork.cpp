// Screenshots of what keeps the user's work: the Edit menu naming the step, focus on Transfer, the
// auto-tune choice and the note on duplicates, in the light and the dark palette.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "DarkPalette.h"
#include "SampleTransferTestApp.h"
#include "Shots.h"
#include "ui/dialogs/CAutoTuneDialog.h"

namespace {

// Fills the transfer page with the same five entries for each shot, brings up one state of it and
// saves the picture. OnFilledPage does the common part: it sets the palette, starts the app, calls
// Fill and hands the app to the shot's lambda, whose result becomes the shot's result. The table
// at the end registers each picture twice, once light and once dark.
std::string Keyed(SampleTransferTestApp& t, const std::string& name, uint32_t root) {
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(330.0, 44100, 9000));
    // A root of 0 leaves the smpl chunk out, so the file carries no root note. Kick gets 36 and
    // Snare 38, while Tom and Bell have none.
    if (root) {
        layout.withSmpl = true;
        layout.unityNote = root;
    }
    std::string path = t.FilePath(name + ".wav");
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

void Fill(SampleTransferTestApp& t) {
    const std::string kick = Keyed(t, "Kick", 36);
    t.Page()->AddFiles({kick, Keyed(t, "Snare", 38), Keyed(t, "Tom", 0), Keyed(t, "Bell", 0)});
    // A second call with the same path makes the duplicate: four entries become five.
    t.Page()->AddFiles({kick});
}

// The page with five entries (Kick twice), in the light or the dark palette; `take` saves the picture.
bool OnFilledPage(bool dark, const std::function<bool(SampleTransferTestApp&)>& take) {
    // Declared before t, so the palette is in place when the app starts and outlasts it.
    DarkPalette palette(dark);
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    Fill(t);
    return take(t);
}

// Tab pressed until it reaches Transfer.
bool FocusOnTransfer(const QString& file, bool dark) {
    return OnFilledPage(dark, [&](SampleTransferTestApp& t) {
        QWidget* transfer = t.Find<QPushButton>("btnTransfer");
        t.Find<QWidget>("btnEraseAll")->setFocus(Qt::TabFocusReason);
        // At most five presses, so a broken tab order ends the loop instead of hanging it. The
        // check below then fails the shot.
        for (int i = 0; i < 5 && QApplication::focusWidget() != transfer; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == transfer && SaveGrab(t.Window(), file);
    });
}

bool EditMenu(const QString& file, bool dark) {
    return OnFilledPage(dark, [&](SampleTransferTestApp& t) {
        // Gives the Edit menu a step to name; the menu is opened only afterwards.
        t.Page()->OnAutoMap();
        QMenu* edit = t.Window()->findChild<QMenu*>("menuEdit");
        if (!edit) return false;
        // popup returns at once, where exec would block until the menu closed and no picture could
        // be taken.
        edit->popup(t.Window()->mapToGlobal(QPoint(60, 20)));
        const bool ok = QTest::qWaitForWindowExposed(edit) && SaveGrab(edit, file);
        edit->hide();
        return ok;
    });
}

bool AutoTuneChoice(const QString& file, bool dark) {
    return OnFilledPage(dark, [&](SampleTransferTestApp& t) {
        t.Page()->OnAutoTune();
        auto* dialog = t.Page()->findChild<CAutoTuneDialog*>();
        // A missing dialog, or one not exposed in time, fails the shot before anything is saved.
        return dialog && QTest::qWaitForWindowExposed(dialog) && SaveGrab(dialog, file);
    });
}

bool Duplicates(const QString& file, bool dark) {
    // Fill has already added Kick twice, so the page needs no further step.
    return OnFilledPage(dark, [&](SampleTransferTestApp& t) { return SaveGrab(t.Window(), file); });
}

const ShotRegistrar keepWorkShots[] = {
    ShotRegistrar({"keepwork-focus-transfer", [](const QString& f) { return FocusOnTransfer(f, false); }}),
    ShotRegistrar(
        {"keepwork-focus-transfer-dark", [](const QString& f) { return FocusOnTransfer(f, true); }}),
    ShotRegistrar({"keepwork-edit-menu", [](const QString& f) { return EditMenu(f, false); }}),
    ShotRegistrar({"keepwork-edit-menu-dark", [](const QString& f) { return EditMenu(f, true); }}),
    ShotRegistrar({"keepwork-autotune-choice", [](const QString& f) { return AutoTuneChoice(f, false); }}),
    ShotRegistrar(
        {"keepwork-autotune-choice-dark", [](const QString& f) { return AutoTuneChoice(f, true); }}),
    ShotRegistrar({"keepwork-duplicates", [](const QString& f) { return Duplicates(f, false); }}),
    ShotRegistrar({"keepwork-duplicates-dark", [](const QString& f) { return Duplicates(f, true); }}),
};

} // namespace
