// Screenshots of the MIDI side: the port chosen on the Preferences page, and the Sample Transfer page with
// "Set key ranges" (ticked before a batch, its note after one, and off with its reason), light and dark.
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "DarkPalette.h"
#include "SampleTransferTestApp.h"
#include "Shots.h"

namespace {

void FillDrumKit(SampleTransferTestApp& t) {
    std::vector<std::string> paths;
    const std::pair<const char*, uint32_t> drums[] = {
        {"Kick", 36}, {"Snare", 38}, {"HatClosed", 42}, {"Crash", 49}};
    for (const auto& [name, root] : drums) {
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(220.0 + root, 44100, 6000));
        layout.withSmpl = true;
        layout.unityNote = root;
        const std::string path = t.FilePath(std::string(name) + ".wav");
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
        paths.push_back(path);
    }
    t.Page()->AddFiles(paths);
    t.Page()->OnAutoMap();
}

bool ChoosePort(SampleTransferTestApp& t, const QString& id) {
    auto* combo = t.UiTestApp::Find<QComboBox>("midiPortCombo");
    const int index = combo ? combo->findData(id) : -1;
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    return true;
}

bool MidiPreferences(const QString& file, bool dark) {
    DarkPalette palette(dark);
    SampleTransferTestApp t("0:5=A4000");
    if (!t.Start() || !ChoosePort(t, "emu:0:5")) return false;
    t.Tabs()->setCurrentIndex(CPageTabCtrl::PreferencesPage);
    return SaveGrab(t.Window(), file);
}

// ticked: before the batch, with the box ticked; else after one that set the ranges.
bool Transfer(const QString& file, bool dark, bool ticked) {
    DarkPalette palette(dark);
    SampleTransferTestApp t("0:5=A4000");
    if (!t.Start() || !ChoosePort(t, "emu:0:5")) return false;
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    FillDrumKit(t);
    t.Find<QCheckBox>("chkSetRanges")->setChecked(true);
    if (!ticked) {
        t.Page()->OnTransfer();
        if (!WaitFor([&] { return !t.Page()->IsTransferRunning(); })) return false;
        FillDrumKit(t);
    }
    return SaveGrab(t.Window(), file);
}

// The A4000 that took no MIDI over SCSI, and no port chosen: the box is off and says why (small: in a
// window of 800x600).
bool NeedsPort(const QString& file, bool dark, bool small = false) {
    DarkPalette palette(dark);
    SampleTransferTestApp t("0:5=A4000");
    if (!t.Start()) return false;
    if (small) t.Window()->resize(800, 600);
    t.App()->SetSmdiMidi(SmdiMidiTaken::Refused);
    FillDrumKit(t);
    t.Page()->UpdateRangeChoice();
    return SaveGrab(t.Window(), file);
}

const ShotRegistrar midiShots[] = {
    ShotRegistrar({"midi-preferences", [](const QString& f) { return MidiPreferences(f, false); }}),
    ShotRegistrar({"midi-preferences-dark", [](const QString& f) { return MidiPreferences(f, true); }}),
    ShotRegistrar({"midi-transfer-ticked", [](const QString& f) { return Transfer(f, false, true); }}),
    ShotRegistrar({"midi-transfer-ticked-dark", [](const QString& f) { return Transfer(f, true, true); }}),
    ShotRegistrar({"midi-transfer-after", [](const QString& f) { return Transfer(f, false, false); }}),
    ShotRegistrar({"midi-transfer-after-dark", [](const QString& f) { return Transfer(f, true, false); }}),
    ShotRegistrar({"midi-transfer-needs-port", [](const QString& f) { return NeedsPort(f, false); }}),
    ShotRegistrar({"midi-transfer-needs-port-dark", [](const QString& f) { return NeedsPort(f, true); }}),
    ShotRegistrar(
        {"midi-transfer-needs-port-small", [](const QString& f) { return NeedsPort(f, false, true); }}),
};

} // namespace
