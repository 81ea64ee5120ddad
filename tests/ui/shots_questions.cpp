// Screenshots of the questions asked before work is lost: a batch over samples the sampler holds, the
// first save over a hand-written SFZ, an empty list over a saved kit, unsaved work at Quit; and the focus
// ring on a group's button. Each question is the one the program asked, shown as a real message box.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "Shots.h"
#include "ui/app/CKestrovaApp.h"

namespace {

// The last question the program asked, with its buttons' own words, as the user sees it.
bool ShowAsked(SampleTransferTestApp& t, const QString& file) {
    if (t.m_boxes->m_shown.isEmpty()) return false;
    const CRecordingMessageBox::Shown& asked = t.m_boxes->m_shown.last();
    QMessageBox box(asked.icon, asked.caption, asked.text, asked.buttons, t.Window());
    for (const auto& [button, words] : asked.buttonWords)
        if (QAbstractButton* b = box.button(button)) b->setText(words);
    box.show();
    return QTest::qWaitForWindowExposed(&box) && SaveGrab(&box, file);
}

std::string Wav(SampleTransferTestApp& t, const std::string& name) {
    return t.MakeWav(name + ".wav");
}

bool ReplaceQuestion(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    t.Page()->AddFiles({Wav(t, "lead_D4_sharp25"), Wav(t, "long_drone_300s")});
    t.Page()->OnTransfer();
    if (!WaitFor([&] { return !t.Page()->IsTransferRunning(); })) return false;
    t.Page()->AddFiles({Wav(t, "piano_C3"), Wav(t, "piano_D3")});
    t.m_boxes->m_answers = {QMessageBox::Cancel};
    t.Page()->OnTransfer();
    if (!WaitFor([&] { return !t.Page()->IsTransferRunning(); })) return false;
    return ShowAsked(t, file);
}

bool ForeignSfz(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    Wav(t, "soft");
    Wav(t, "loud");
    const std::string sfz = t.FilePath("my piano.sfz");
    kestrova::test::WriteFile(sfz, std::vector<uint8_t>{});
    {
        const std::string text = "#define $KEY 60\n// my piano, two layers\n<global> ampeg_release=0.4\n"
                                 "<group> volume=-3\n<region> sample=soft.wav key=$KEY hivel=63\n"
                                 "<region> sample=loud.wav key=$KEY lovel=64\n";
        kestrova::test::WriteFile(sfz, std::vector<uint8_t>(text.begin(), text.end()));
    }
    auto chooser = std::make_shared<CScriptedFileChooser>();
    t.Page()->SetFileChooser(chooser);
    chooser->m_layerAnswers = {0};
    t.Page()->OpenInstrumentFile(sfz, true);
    if (!WaitFor([&] { return !t.Page()->IsOpeningInstrument(); })) return false;
    t.Page()->OnAutoMap();
    t.m_boxes->m_answers = {QMessageBox::Cancel};
    t.Page()->OnSaveInstrument();
    return ShowAsked(t, file);
}

bool EmptyKit(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    auto chooser = std::make_shared<CScriptedFileChooser>();
    t.Page()->SetFileChooser(chooser);
    t.Page()->AddFiles({Wav(t, "kick"), Wav(t, "snare")});
    chooser->m_saveAnswers = {QString::fromStdString(t.FilePath("kit2.sfz"))};
    t.Page()->OnSaveInstrumentAs();
    t.Page()->OnEraseAll();
    t.Page()->OnSaveInstrument();
    return ShowAsked(t, file);
}

bool UnsavedAtQuit(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    t.Page()->AddFiles({Wav(t, "kick"), Wav(t, "snare"), Wav(t, "hat")});
    t.Page()->OnResetAll();
    t.m_boxes->m_answers = {QMessageBox::Cancel};
    t.Window()->close();
    return ShowAsked(t, file);
}

bool FocusRing(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    t.Page()->AddFiles({Wav(t, "kick"), Wav(t, "snare")});
    t.Find<QPushButton>("btnSort")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // onto the sort radios
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    return SaveGrab(t.Window(), file);
}

const ShotRegistrar questionShots[] = {
    ShotRegistrar({"question-replace-held-samples", ReplaceQuestion}),
    ShotRegistrar({"question-foreign-sfz", ForeignSfz}),
    ShotRegistrar({"question-empty-list-over-kit", EmptyKit}),
    ShotRegistrar({"question-unsaved-at-quit", UnsavedAtQuit}),
    ShotRegistrar({"focus-ring", FocusRing}),
};

} // namespace
