// Screenshots of instruments on the Sample Transfer page: an SFZ opened, the list saved, and the preset
// chooser of a SoundFont bank.
#include <QFile>
#include <QListWidget>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "Sf2Writer.h"
#include "Shots.h"
#include "ui/pages/transfer/CPresetChooser.h"

namespace {

std::string Kit(SampleTransferTestApp& t) {
    const char* names[] = {"Kick 808.wav", "Snare Tight.wav", "HiHat Closed.wav", "Pad C3.wav"};
    for (const char* name : names)
        t.MakeWav(name, 22050);
    std::string sfz = t.FilePath("Drum Kit.sfz");
    QFile file(QString::fromStdString(sfz));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(
        "// a small kit\n<control> default_path=./\n<group> ampeg_release=0.3\n"
        "<region> sample=Kick 808.wav key=c2 region_label=Kick 808\n"
        "<region> sample=Snare Tight.wav lokey=37 hikey=39 pitch_keycenter=d2 tune=-12\n"
        "<region> sample=HiHat Closed.wav key=f#2 lovel=1 hivel=127\n"
        "<group>\n<region> sample=Pad C3.wav lokey=48 hikey=84 pitch_keycenter=c4 loop_mode=loop_continuous "
        "loop_start=2000 loop_end=20000\n");
    return sfz;
}

bool Opened(const QString& shot, bool save) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    auto chooser = std::make_shared<CScriptedFileChooser>();
    t.Page()->SetFileChooser(chooser);
    chooser->m_fileAnswers = {{QString::fromStdString(Kit(t))}};
    t.Page()->OnOpenInstrument();
    if (save) {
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
    bank.presets = {{"Grand Piano", 0, 0, {0}},
                    {"Finger Bass", 0, 33, {1}},
                    {"Warm Pad", 0, 89, {2}},
                    {"Drum Kit", 128, 0, {1}}};
    const std::string path = t.FilePath("General.sf2");
    kestrova::test::WriteSf2(path, bank);
    t.Page()->OpenInstrumentFile(path, true);
    CPresetChooser* dialog = nullptr;
    if (!WaitFor([&] {
            return (dialog = t.Page()->findChild<CPresetChooser*>("presetChooser")) && dialog->isVisible();
        }))
        return false;
    dialog->List()->setCurrentRow(1);
    return SaveGrab(dialog, shot);
}

const ShotRegistrar shots[] = {
    ShotRegistrar({"instrument-open", [](const QString& file) { return Opened(file, false); }}),
    ShotRegistrar({"instrument-save", [](const QString& file) { return Opened(file, true); }}),
    ShotRegistrar({"instrument-preset-chooser", [](const QString& file) { return PresetChooser(file); }}),
};

} // namespace
