// Screenshots of instruments on the Sample Transfer page: an SFZ opened, the list saved, and the preset
// chooser of a SoundFont bank.
#include <memory>

#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "Sf2Writer.h"
#include "Shots.h"
#include "ui/pages/transfer/CPresetChooser.h"

namespace {

// Builds small instruments on disk, opens them through the transfer page and saves pictures of the
// page or of the dialog that comes up. Opening goes on after the call returns, so the shots poll,
// either for IsOpeningInstrument to turn false or for a dialog to appear. Each shot has its own
// app and returns false when a step it checks fails. The table at the end ties shot names to these
// functions.
std::string Kit(SampleTransferTestApp& t) {
    const char* names[] = {"Kick 808.wav", "Snare Tight.wav", "HiHat Closed.wav", "Pad C3.wav"};
    // These names must match the sample= entries below, which are looked up beside the SFZ file.
    for (const char* name : names)
        t.MakeWav(name, 22050);
    std::string sfz = t.FilePath("Drum Kit.sfz");
    QFile file(QString::fromStdString(sfz));
    if (!file.open(QIODevice::WriteOnly)) return {};
    // SFZ counts c4 as note 60, so d2 is 38, inside 37 to 39. The empty second <group> starts
    // afresh, which keeps the release of 0.3 off the pad. The pad's loop, 2000 to 20000, fits its
    // 22050 frames.
    file.write(
        "// a small kit\n<control> default_path=./\n<group> ampeg_release=0.3\n"
        "<region> sample=Kick 808.wav key=c2 region_label=Kick 808\n"
        "<region> sample=Snare Tight.wav lokey=37 hikey=39 pitch_keycenter=d2 tune=-12\n"
        "<region> sample=HiHat Closed.wav key=f#2 lovel=1 hivel=127\n"
        "<group>\n<region> sample=Pad C3.wav lokey=48 hikey=84 pitch_keycenter=c4 loop_mode=loop_continuous "
        "loop_start=2000 loop_end=20000\n");
    // The QFile closes as it goes out of scope here, so the caller opens a fully written file.
    return sfz;
}

bool Opened(const QString& shot, bool save) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    auto chooser = std::make_shared<CScriptedFileChooser>();
    t.Page()->SetFileChooser(chooser);
    // The answer has to be in place before OnOpenInstrument asks for a file. If Kit could not
    // write the SFZ, the answer is an empty path.
    chooser->m_fileAnswers = {{QString::fromStdString(Kit(t))}};
    t.Page()->OnOpenInstrument();
    if (!WaitFor([&] { return !t.Page()->IsOpeningInstrument(); })) return false;
    if (save) {
        // Auto Map changes the ranges before the save, so this picture differs from the plain open
        // in more than the status line.
        t.Page()->OnAutoMap();
        chooser->m_saveAnswers = {QString::fromStdString(t.FilePath("Drum Kit mapped"))};
        t.Page()->OnSaveInstrumentAs();
    }
    return SaveGrab(t.Window(), shot);
}

bool PresetChooser(const QString& shot) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    kestrova::test::Sf2Bank bank;
    bank.samples = {{"Piano C4", {}, 800, 22050, 60, 0, 0, 0, 1, 0, 0}};
    kestrova::test::Sf2Zone zone;
    bank.instruments = {{"Piano", {zone, zone}}, {"Bass", {zone}}, {"Pad", {zone, zone, zone}}};
    // Not in bank and program order in the file: the chooser sorts them.
    bank.presets = {{"Drum Kit", 128, 0, {1}},
                    {"Warm Pad", 0, 89, {2}},
                    {"Grand Piano", 0, 0, {0}},
                    {"Finger Bass", 0, 33, {1}},
                    {"Pad Choir", 0, 91, {2}}};
    const std::string path = t.FilePath("General.sf2");
    kestrova::test::WriteSf2(path, bank);
    t.Page()->OpenInstrumentFile(path, true);
    CPresetChooser* dialog = nullptr;
    if (!WaitFor([&] {
            return (dialog = t.Page()->findChild<CPresetChooser*>("presetChooser")) && dialog->isVisible();
        }))
        return false;
    dialog->Filter()->setText("pad");
    return SaveGrab(dialog, shot);
}

// The progress dialog as the read starts; grabbed before the read's end is handled.
bool Opening(const QString& shot) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    t.Page()->OpenInstrumentFile(Kit(t), true);
    auto* dialog = t.Page()->findChild<QProgressDialog*>("instrumentProgress");
    if (!dialog) return false;
    // A QProgressDialog normally holds back until its minimum duration has passed, so it is shown
    // by hand.
    dialog->show();
    const bool saved = dialog->grab().save(shot);
    // Lets the read finish while the page still exists; t is destroyed on return.
    WaitFor([&] { return !t.Page()->IsOpeningInstrument(); });
    return saved;
}

bool LayerChooser(const QString& shot) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    const QStringList layers = {"Layer 1: velocity 1-40 (12 regions)", "Layer 2: velocity 41-90 (12 regions)",
                                "Layer 3: velocity 91-127 (12 regions), the loudest"};
    // No file is read here; the dialog is built straight from the texts. It is declared after t
    // and so destroyed first. If the window went first, it would delete a child dialog that the
    // unique_ptr still owns.
    std::unique_ptr<QInputDialog> dialog(NewLayerDialog(t.Window(), "Grand Piano.sfz", layers, 2));
    dialog->show();
    return SaveGrab(dialog.get(), shot);
}

// A file full of what the sampler cannot hold: the note wraps on the status line.
bool Note(const QString& shot) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    t.MakeWav("Pad C3.wav", 22050);
    const std::string sfz = t.FilePath("Strings.sfz");
    QFile file(QString::fromStdString(sfz));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("<region> sample=Pad C3.wav ampeg_attack=0.2 ampeg_release=1 offset=200 seq_length=2 "
               "cutoff=900 resonance=3 pan=-20 volume=-3 amp_veltrack=50 trigger=attack\n");
    file.close();
    t.Page()->OpenInstrumentFile(sfz, true);
    if (!WaitFor([&] { return !t.Page()->IsOpeningInstrument(); })) return false;
    return SaveGrab(t.Window(), shot);
}

const ShotRegistrar instrumentShots[] = {
    ShotRegistrar({"instrument-opening", [](const QString& file) { return Opening(file); }}),
    ShotRegistrar({"instrument-layer-chooser", [](const QString& file) { return LayerChooser(file); }}),
    ShotRegistrar({"instrument-note", [](const QString& file) { return Note(file); }}),
    ShotRegistrar({"instrument-open", [](const QString& file) { return Opened(file, false); }}),
    ShotRegistrar({"instrument-save", [](const QString& file) { return Opened(file, true); }}),
    ShotRegistrar({"instrument-preset-chooser", [](const QString& file) { return PresetChooser(file); }}),
};

} // namespace
