// Screenshots of the sampler "on MIDI": found on the Preferences page, the Sample Transfer page that sends
// to it by SDS, and the Sampler Memory page that receives typed numbers from it, light and dark.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DarkPalette.h"
#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "Shots.h"
#include "ui/pages/memory/CSamplerMemoryPage.h"

namespace {

std::string SdsSound(SampleTransferTestApp& t, const char* name, uint32_t frames) {
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(220.0 + frames / 100.0, 44100, frames));
    std::string path = t.FilePath(name);
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

// The program with the A4000 found on its MIDI port (no SCSI search).
bool OnMidi(SampleTransferTestApp& t) {
    if (!t.Start(false)) return false;
    auto* combo = t.UiTestApp::Find<QComboBox>("midiPortCombo");
    combo->setCurrentIndex(combo->findData(QString("emu:0:5")));
    QTest::mouseClick(t.UiTestApp::Find<QPushButton>("midiFindButton"), Qt::LeftButton);
    return WaitFor([&] { return !t.Tabs()->GetPreferencesPage()->IsSearching(); }) && t.App()->MidiSampler();
}

bool SdsPreferences(const QString& file, bool dark) {
    DarkPalette palette(dark);
    SampleTransferTestApp t("0:5=A4000");
    return OnMidi(t) && SaveGrab(t.Window(), file);
}

bool SdsTransfer(const QString& file, bool dark) {
    DarkPalette palette(dark);
    SampleTransferTestApp t("0:5=A4000");
    if (!OnMidi(t)) return false;
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    t.Page()->AddFiles({SdsSound(t, "Pad.wav", 44100), SdsSound(t, "Hit.wav", 8000)});
    return SaveGrab(t.Window(), file);
}

bool Memory(const QString& file, bool dark) {
    DarkPalette palette(dark);
    SampleTransferTestApp t("0:5=A4000");
    if (!OnMidi(t)) return false;
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    t.Page()->AddFiles({SdsSound(t, "Pad.wav", 4000)});
    t.Page()->OnTransfer();
    if (!WaitFor([&] { return !t.Page()->IsTransferRunning(); })) return false;
    auto chooser = std::make_shared<CScriptedFileChooser>();
    chooser->m_folderAnswers << t.DirPath();
    CSamplerMemoryPage* page = t.Tabs()->GetSamplerMemoryPage();
    page->SetFolderChooser(chooser);
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SamplerMemoryPage);
    page->findChild<QLineEdit*>("editMidiNumbers")->setText("1");
    page->OnReceiveByMidi();
    if (!WaitFor([&] { return !page->IsBusy(); })) return false;
    page->findChild<QLineEdit*>("editMidiNumbers")->setText("1 5-7");
    return SaveGrab(t.Window(), file);
}

const ShotRegistrar sdsShots[] = {
    ShotRegistrar({"sds-preferences", [](const QString& f) { return SdsPreferences(f, false); }}),
    ShotRegistrar({"sds-preferences-dark", [](const QString& f) { return SdsPreferences(f, true); }}),
    ShotRegistrar({"sds-transfer", [](const QString& f) { return SdsTransfer(f, false); }}),
    ShotRegistrar({"sds-transfer-dark", [](const QString& f) { return SdsTransfer(f, true); }}),
    ShotRegistrar({"sds-memory", [](const QString& f) { return Memory(f, false); }}),
    ShotRegistrar({"sds-memory-dark", [](const QString& f) { return Memory(f, true); }}),
};

} // namespace
