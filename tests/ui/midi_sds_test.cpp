// The sampler "on MIDI": found on the Preferences page by its identity reply only, then the transfer
// page's batch goes by the Sample Dump Standard: what the emulated sampler holds afterwards, what the
// page says per sample, Cancel in the middle of a dump, and a port where nothing answers.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "HoldingMidiPorts.h"
#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "WavWriter.h"
#include "emulator/CEmulatedMidiPorts.h"
#include "emulator/CEmulatedSampler.h"
#include "memory/CReceivedWaveFile.h"
#include "samples/CWaveFile.h"
#include "ui/pages/memory/CSamplerMemoryPage.h"
#include "ui/pages/transfer/CTransferNumbering.h"

namespace {

struct Sound {
    const char* file;
    uint32_t frames;
    uint32_t rate;
    bool looped;
    uint32_t loopStart, loopEnd; // the loop's last frame
};
const Sound kSounds[] = {{"Pad.wav", 3000, 44100, true, 1000, 2899}, {"Hit.wav", 2000, 22050, false, 0, 0}};

std::vector<int16_t> Words(const Sound& s) {
    return kestrova::test::Sine(300.0 + s.frames / 100.0, s.rate, s.frames);
}

std::string WriteSound(SampleTransferTestApp& t, const Sound& s) {
    kestrova::test::WavLayout layout;
    layout.sampleRate = s.rate;
    layout.data = kestrova::test::Pcm16(Words(s));
    layout.withSmpl = true;
    layout.unityNote = 60;
    layout.loopCount = s.looped ? 1 : 0;
    layout.loopStart = s.loopStart;
    layout.loopEnd = s.loopEnd;
    std::string path = t.FilePath(s.file);
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

// Preferences: the port chosen and the sampler looked for there; the line the box shows.
QString FindOnMidi(SampleTransferTestApp& t, const QString& port) {
    auto* combo = t.UiTestApp::Find<QComboBox>("midiPortCombo");
    combo->setCurrentIndex(combo->findData(port));
    QTest::mouseClick(t.UiTestApp::Find<QPushButton>("midiFindButton"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !t.Tabs()->GetPreferencesPage()->IsSearching(); }, 10000))
        return "still looking";
    return t.UiTestApp::Find<QLabel>("midiSamplerFound")->text();
}

// Transfer pressed; the confirmation asked and the box shown at the end (empty when none).
struct Pressed {
    QString question, report;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
Pressed Transfer(SampleTransferTestApp& t, const std::function<void()>& meanwhile = {}) {
    t.m_boxes->m_shown.clear();
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    if (meanwhile) meanwhile();
    Pressed p;
    if (!QTest::qWaitFor([&] { return !t.Page()->IsTransferRunning(); }, 20000)) return {"", "still running"};
    if (!t.m_boxes->m_shown.isEmpty()) p.question = t.m_boxes->m_shown.first().text;
    if (t.m_boxes->m_shown.size() > 1) {
        p.report = t.m_boxes->m_shown.last().text;
        p.icon = t.m_boxes->m_shown.last().icon;
    }
    return p;
}

const EmulatedSample* Held(const std::vector<EmulatedSample>& held, uint32_t number) {
    for (const auto& s : held)
        if (s.number == number) return &s;
    return nullptr;
}

// The looped sound sent by SDS as number 1, then the Sampler Memory page in front with a folder to
// receive into.
void SendPadAndShowMemory(SampleTransferTestApp& t, std::shared_ptr<CScriptedFileChooser>& chooser) {
    QVERIFY2(FindOnMidi(t, "emu:0:5").startsWith("On MIDI:"), "not found");
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    t.Page()->AddFiles({WriteSound(t, kSounds[0])});
    QVERIFY(Transfer(t).report.contains("1 Pad: every packet acknowledged"));
    chooser = std::make_shared<CScriptedFileChooser>();
    QDir().mkpath(t.DirPath() + "/in");
    chooser->m_folderAnswers << t.DirPath() + "/in";
    t.Tabs()->GetSamplerMemoryPage()->SetFolderChooser(chooser);
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SamplerMemoryPage);
    QCOMPARE(t.Tabs()->currentIndex(), int(CPageTabCtrl::SamplerMemoryPage));
}

template <class T> T* OnMemoryPage(SampleTransferTestApp& t, const char* name) {
    return t.Tabs()->GetSamplerMemoryPage()->findChild<T*>(QString::fromUtf8(name));
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class MidiSdsTest : public QObject {
    Q_OBJECT
  private slots:
    void aBatchArrivesBitExactBySds();
    void cancelInTheMiddleOfADumpSendsCancel();
    void anotherPortOrAScsiSearchForgetsIt();
    void theMemoryPageReceivesTypedNumbers();
    void cancelInTheMiddleOfAReceiveWritesNothing();
    void aPortWhereNothingAnswersIsNotChosen_data();
    void aPortWhereNothingAnswersIsNotChosen();
};

void MidiSdsTest::aBatchArrivesBitExactBySds() {
    SampleTransferTestApp t("0:5=A4000");
    QVERIFY(t.Start(false)); // no SCSI search: MIDI alone opens the pages
    QVERIFY(!t.App()->GetAllowSwitch());
    const QString found = FindOnMidi(t, "emu:0:5");
    QVERIFY2(found.startsWith("On MIDI: Yamaha A4000"), qPrintable(found));
    QVERIFY(t.App()->GetAllowSwitch());
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    QCOMPARE(t.Tabs()->currentIndex(), int(CPageTabCtrl::SampleTransferPage));
    t.Page()->AddFiles({WriteSound(t, kSounds[0]), WriteSound(t, kSounds[1])});
    t.Page()->Numbering()->SetMode(CTransferNumbering::StartAt);
    t.Page()->Numbering()->SetStartNumber(7);

    const Pressed p = Transfer(t);
    // The time at MIDI speed is said before anything goes: 5000 words in 125 packets.
    QVERIFY2(p.question.contains("as numbers 7 to 8?"), qPrintable(p.question));
    QVERIFY2(p.question.contains("At MIDI speed this takes about 5 s (about 8 s if the sampler does not "
                                 "answer)"),
             qPrintable(p.question));
    QCOMPARE(p.icon, QMessageBox::Information);
    QVERIFY2(p.report.contains("7 Pad: every packet acknowledged (75 packets)"), qPrintable(p.report));
    QVERIFY2(p.report.contains("8 Hit: every packet acknowledged (50 packets)"), qPrintable(p.report));
    const auto held = t.Bus()->FirstSampler()->StoredSamples();
    for (size_t i = 0; i < 2; ++i) {
        const Sound& s = kSounds[i];
        const EmulatedSample* h = Held(held, uint32_t(7 + i));
        QVERIFY2(h, s.file);
        QCOMPARE(h->words, Words(s));
        QCOMPARE(h->period, 1000000000u / s.rate);
        QCOMPARE(int(h->loopControl), s.looped ? 0 : 1);
        if (s.looped) {
            QCOMPARE(h->loopStart, s.loopStart);
            QCOMPARE(h->loopEnd, s.loopEnd);
        }
        QCOMPARE(h->name, std::string(i == 0 ? "MIDI 00006" : "MIDI 00007"));
    }
    // As after a batch over SCSI: what was sent left the list, and can come back.
    QCOMPARE(t.List()->rowCount(), 0);
    QVERIFY2(t.Page()->Status().startsWith("2 samples sent to Yamaha A4000 at MIDI port emu:0:5"),
             qPrintable(t.Page()->Status()));
    QCOMPARE(t.Page()->UndoAction()->text(),
             QString("&Undo Transfer (put the sent entries back into the list)"));
    t.Page()->OnUndo();
    QCOMPARE(t.List()->rowCount(), 2);
    // No listing by SDS: "after the last sample" is refused with the reason, nothing sent.
    t.Page()->Numbering()->SetMode(CTransferNumbering::AfterLast);
    const size_t taken = t.Bus()->FirstSampler()->MidiTaken().size();
    t.m_boxes->m_shown.clear();
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(!t.m_boxes->m_shown.isEmpty());
    QVERIFY2(t.m_boxes->m_shown.last().text.contains("cannot read what the sampler holds"),
             qPrintable(t.m_boxes->m_shown.last().text));
    QCOMPARE(t.Bus()->FirstSampler()->MidiTaken().size(), taken);
    // A stereo entry: SDS carries one channel, so the whole batch is refused before anything goes.
    t.Page()->Numbering()->SetMode(CTransferNumbering::ListNumbers);
    kestrova::test::WavLayout stereo;
    stereo.channels = 2;
    stereo.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 1000, 2));
    kestrova::test::WriteFile(t.FilePath("Wide.wav"), kestrova::test::BuildWav(stereo));
    t.Page()->AddFiles({t.FilePath("Wide.wav")});
    const Pressed refused = Transfer(t);
    QVERIFY2(refused.report.contains("Nothing was sent: Wide: SDS carries one channel"),
             qPrintable(refused.report));
    QCOMPARE(refused.icon, QMessageBox::Warning);
    QCOMPARE(t.List()->rowCount(), 3);
    QCOMPARE(t.Bus()->FirstSampler()->StoredSamples().size(), size_t(2));
}

void MidiSdsTest::cancelInTheMiddleOfADumpSendsCancel() {
    SampleTransferTestApp t("0:5=A4000");
    auto hold = std::make_shared<MidiHold>();
    hold->at = 75 + 10; // the 11th packet of the second sample
    t.m_midiPorts = [&t, hold]() -> std::unique_ptr<IMidiPorts> {
        std::shared_ptr<CEmulatedBus> bus(t.App()->GetEmulatedBus(), [](CEmulatedBus*) {});
        return std::make_unique<CHoldingMidiPorts>(std::make_unique<CEmulatedMidiPorts>(bus), hold);
    };
    QVERIFY(t.Start(false));
    QVERIFY2(FindOnMidi(t, "emu:0:5").startsWith("On MIDI:"), "not found");
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    t.Page()->AddFiles({WriteSound(t, kSounds[0]), WriteSound(t, kSounds[1])});
    const Pressed p = Transfer(t, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(hold->reached, 10000);
        QTRY_VERIFY(t.Find<QPushButton>("btnCancel")->isVisible());
        QTest::mouseClick(t.Find<QPushButton>("btnCancel"), Qt::LeftButton);
        hold->released = true;
    });
    CEmulatedSampler& sampler = *t.Bus()->FirstSampler();
    QVERIFY(hold->cancelWritten);
    // The first sample arrived; of the second nothing is kept or claimed.
    const auto held = sampler.StoredSamples();
    QCOMPARE(held.size(), size_t(1));
    QCOMPARE(held.front().number, 1u);
    QCOMPARE(held.front().words, Words(kSounds[0]));
    QVERIFY2(p.report.contains("1 Pad: every packet acknowledged"), qPrintable(p.report));
    QVERIFY2(!p.report.contains("Hit"), qPrintable(p.report));
    QCOMPARE(t.Column(1), QStringList{"Hit"});
    QVERIFY2(t.Page()->Status().startsWith("Cancelled after sample 2 of 2; 1 remain in the list; 1 sent"),
             qPrintable(t.Page()->Status()));
}

void MidiSdsTest::anotherPortOrAScsiSearchForgetsIt() {
    SampleTransferTestApp t("0:5=A4000");
    QVERIFY(t.Start(false));
    QVERIFY(FindOnMidi(t, "emu:0:5").startsWith("On MIDI:"));
    // Another device number may be another device: forgotten, and without SCSI the pages lock again.
    t.UiTestApp::Find<QSpinBox>("midiDeviceSpin")->setValue(1);
    QVERIFY(!t.App()->MidiSampler());
    QVERIFY(!t.App()->GetAllowSwitch());
    QVERIFY(t.UiTestApp::Find<QLabel>("midiSamplerFound")->text().isEmpty());
    t.UiTestApp::Find<QSpinBox>("midiDeviceSpin")->setValue(0);
    QVERIFY(FindOnMidi(t, "emu:0:5").startsWith("On MIDI:"));
    // A search on SCSI makes the sampler found there the chosen one.
    t.Tabs()->GetPreferencesPage()->OnSearch(false);
    QTRY_VERIFY(!t.Tabs()->GetPreferencesPage()->IsSearching());
    QVERIFY(!t.App()->MidiSampler());
    QVERIFY(t.App()->GetAllowSwitch());
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    t.Page()->AddFiles({WriteSound(t, kSounds[1])});
    QVERIFY(!Transfer(t).question.contains("MIDI Sample Dump"));
    QCOMPARE(t.Bus()->FirstSampler()->StoredSamples().front().name, std::string("Hit"));
}

void MidiSdsTest::theMemoryPageReceivesTypedNumbers() {
    SampleTransferTestApp t("0:5=A4000");
    QVERIFY(t.Start(false));
    std::shared_ptr<CScriptedFileChooser> chooser;
    SendPadAndShowMemory(t, chooser);
    CSamplerMemoryPage* page = t.Tabs()->GetSamplerMemoryPage();
    // No listing by SDS: the page says so, and the numbers are typed.
    QVERIFY(!OnMemoryPage<QWidget>(t, "memoryTable")->isVisible());
    QVERIFY2(OnMemoryPage<QLabel>(t, "memoryMidiNote")->text().contains("cannot list what it holds"),
             qPrintable(OnMemoryPage<QLabel>(t, "memoryMidiNote")->text()));
    OnMemoryPage<QLineEdit>(t, "editMidiNumbers")->setText("1 3");
    t.m_boxes->m_shown.clear();
    QTest::mouseClick(OnMemoryPage<QPushButton>(t, "btnReceiveMidi"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->IsBusy(), 10000);
    // Number 3 holds nothing: said, and only number 1 is written.
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QVERIFY2(t.m_boxes->m_shown.last().text.contains("3: no dump came for SDS number 2"),
             qPrintable(t.m_boxes->m_shown.last().text));
    const QString folder = t.DirPath() + "/in";
    const std::string file = ReceivedFileName(1, "");
    QCOMPARE(FilesIn(folder), QStringList{QString::fromStdString(file)});
    CWaveFile wav;
    QCOMPARE(int(wav.Open((folder + "/").toStdString() + file)), 0);
    QCOMPARE(wav.SampleRate(), 44100u);
    QCOMPARE(wav.Channels(), uint16_t(1));
    const std::vector<int16_t> words = Words(kSounds[0]);
    QCOMPARE(wav.DataSize(), uint32_t(words.size() * 2));
    std::vector<int16_t> read(words.size());
    std::memcpy(read.data(), wav.m_pCursor, read.size() * 2);
    QCOMPARE(read, words);
    QCOMPARE(wav.m_smpl.sampleLoops, 1u);
    QCOMPARE(wav.m_loop.start, kSounds[0].loopStart);
    QCOMPARE(wav.m_loop.end, kSounds[0].loopEnd);
    QVERIFY2(OnMemoryPage<QLabel>(t, "memoryStatus")->text().startsWith("1 sample(s) received by MIDI"),
             qPrintable(OnMemoryPage<QLabel>(t, "memoryStatus")->text()));
    // Nonsense typed: said, nothing asked.
    OnMemoryPage<QLineEdit>(t, "editMidiNumbers")->setText("2-x");
    QTest::mouseClick(OnMemoryPage<QPushButton>(t, "btnReceiveMidi"), Qt::LeftButton);
    QVERIFY2(
        t.m_boxes->m_shown.last().text.startsWith("Nothing was received: \"2-x\" is not a sample number"),
        qPrintable(t.m_boxes->m_shown.last().text));
    QVERIFY(!page->IsBusy());
}

void MidiSdsTest::cancelInTheMiddleOfAReceiveWritesNothing() {
    SampleTransferTestApp t("0:5=A4000");
    auto hold = std::make_shared<MidiHold>();
    t.m_midiPorts = [&t, hold]() -> std::unique_ptr<IMidiPorts> {
        std::shared_ptr<CEmulatedBus> bus(t.App()->GetEmulatedBus(), [](CEmulatedBus*) {});
        return std::make_unique<CHoldingMidiPorts>(std::make_unique<CEmulatedMidiPorts>(bus), hold);
    };
    QVERIFY(t.Start(false));
    std::shared_ptr<CScriptedFileChooser> chooser;
    SendPadAndShowMemory(t, chooser);
    hold->sub = 0x7F; // the computer's ACKs of a dump it receives
    hold->seen = 0;
    hold->at = 10;
    CSamplerMemoryPage* page = t.Tabs()->GetSamplerMemoryPage();
    OnMemoryPage<QLineEdit>(t, "editMidiNumbers")->setText("1");
    QTest::mouseClick(OnMemoryPage<QPushButton>(t, "btnReceiveMidi"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(hold->reached, 10000);
    QTRY_VERIFY(OnMemoryPage<QPushButton>(t, "btnMemoryCancel")->isVisible());
    QTest::mouseClick(OnMemoryPage<QPushButton>(t, "btnMemoryCancel"), Qt::LeftButton);
    hold->released = true;
    QTRY_VERIFY_WITH_TIMEOUT(!page->IsBusy(), 10000);
    QVERIFY(hold->cancelWritten);
    // No file, no temporary one either, and nothing claimed.
    QCOMPARE(FilesIn(t.DirPath() + "/in"), QStringList());
    const QString status = OnMemoryPage<QLabel>(t, "memoryStatus")->text();
    QVERIFY2(status.startsWith("Cancelled (the sampler was sent SDS Cancel") &&
                 status.contains("0 sample(s) received"),
             qPrintable(status));
}

void MidiSdsTest::aPortWhereNothingAnswersIsNotChosen_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<bool>("searched"); // a sampler was found on SCSI first
    QTest::newRow("unplugged") << "0:5=A4000+midi-unplugged" << false;
    QTest::newRow("another device number") << "0:5=A4000+midi-device=5" << false;
    QTest::newRow("unplugged, SCSI sampler kept") << "0:5=A4000+midi-unplugged" << true;
}

void MidiSdsTest::aPortWhereNothingAnswersIsNotChosen() {
    QFETCH(QString, bus);
    QFETCH(bool, searched);
    SampleTransferTestApp t(bus);
    QVERIFY(t.Start(searched));
    t.Tabs()->setCurrentIndex(CPageTabCtrl::PreferencesPage);
    const QString found = FindOnMidi(t, "emu:0:5");
    QVERIFY2(found.startsWith("No sampler on MIDI: MIDI port emu:0:5: no identity reply"), qPrintable(found));
    QVERIFY(!t.App()->MidiSampler());
    QCOMPARE(t.App()->GetAllowSwitch(), searched);
    QVERIFY(t.Bus()->FirstSampler()->StoredSamples().empty());
    if (searched) {
        // The sampler on SCSI is still the chosen one: the batch goes over SCSI.
        t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
        t.Page()->AddFiles({WriteSound(t, kSounds[1])});
        const Pressed p = Transfer(t);
        QVERIFY2(!p.question.contains("MIDI Sample Dump"), qPrintable(p.question));
        QCOMPARE(t.Bus()->FirstSampler()->StoredSamples().size(), size_t(1));
    }
    // Only the identity request went out: no parameter change either.
    for (const auto& m : t.Bus()->FirstSampler()->MidiTaken())
        QVERIFY(m.size() >= 4 && m[1] == 0x7E && m[3] == 0x06);
}

QTEST_MAIN(MidiSdsTest)
#include "midi_sds_test.moc"
