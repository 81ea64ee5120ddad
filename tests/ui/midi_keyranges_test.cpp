// The desktop program's MIDI side against the emulated sampler and its MIDI port: the port chosen on the
// Preferences page and kept, and "Set key ranges" after a batch (over SCSI where the sampler takes MIDI
// there, else over the port): what the sampler holds afterwards and what the page says per sample.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "WavWriter.h"
#include "emulator/CEmulatedSampler.h"

namespace {

struct Drum {
    const char* name;
    uint32_t root;
    uint32_t fraction; // of the smpl chunk: 0x20000000 is 12.5 cents
    int low, high;     // what Auto Map gives it among the four
};
const Drum kKit[] = {{"Kick", 36, 0, 0, 36},
                     {"Snare", 38, 0x20000000, 37, 39},
                     {"HatClosed", 42, 0, 40, 45},
                     {"Crash", 49, 0, 46, 127}};

std::string WriteDrum(SampleTransferTestApp& t, const std::string& file, const Drum& d) {
    kestrova::test::WavLayout layout;
    layout.sampleRate = 22050;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(220 + d.root, 22050, 1500));
    layout.withSmpl = true;
    layout.unityNote = d.root;
    layout.pitchFraction = d.fraction;
    std::string path = t.FilePath(file);
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

// The kit in the list, Auto Mapped; suffix makes other names of it.
void FillKit(SampleTransferTestApp& t, const std::string& suffix = {}) {
    std::vector<std::string> paths;
    for (const Drum& d : kKit)
        paths.push_back(WriteDrum(t, d.name + suffix + ".wav", d));
    t.Page()->AddFiles(paths);
    t.Page()->OnAutoMap();
}

void ChoosePort(SampleTransferTestApp& t, const QString& id) {
    auto* combo = t.UiTestApp::Find<QComboBox>("midiPortCombo");
    QVERIFY(combo);
    const int index = combo->findData(id);
    QVERIFY2(index >= 0, qPrintable(id));
    combo->setCurrentIndex(index);
}

// Transfer with "Set key ranges" ticked; the box the end of the batch showed.
QString TransferWithRanges(SampleTransferTestApp& t) {
    auto* box = t.Find<QCheckBox>("chkSetRanges");
    if (!box->isEnabled()) return "check box disabled";
    if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    if (!box->isChecked()) return "check box not ticked";
    t.m_boxes->m_shown.clear();
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !t.Page()->IsTransferRunning(); }, 20000)) return "still running";
    return t.m_boxes->m_shown.isEmpty() ? QString() : t.m_boxes->m_shown.last().text;
}

const EmulatedSample* Held(const std::vector<EmulatedSample>& held, const char* name) {
    for (const auto& s : held)
        if (s.name == name) return &s;
    return nullptr;
}

QString Note(SampleTransferTestApp& t) {
    return t.Find<QLabel>("ctlRangesNote")->text();
}

} // namespace

class MidiKeyRangesTest : public QObject {
    Q_OBJECT
  private slots:
    void thePortIsChosenAndKept();
    void storedChoicesAreReadWithCare();
    void theKitsRangesReachTheSampler_data();
    void theKitsRangesReachTheSampler();
    void withoutMidiOverScsiThePortIsNeeded();
    void whatCannotBeSetIsSaidAndNothingIsSent_data();
    void whatCannotBeSetIsSaidAndNothingIsSent();
    void namesThatAreNotUniqueAreRefused();
};

void MidiKeyRangesTest::thePortIsChosenAndKept() {
    SampleTransferTestApp t("0:5=A4000,1:2=A5000");
    QVERIFY(t.Start());
    auto* combo = t.UiTestApp::Find<QComboBox>("midiPortCombo");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemData(i).toString();
    // "None" first, then one port per emulated sampler.
    QCOMPARE(items, (QStringList{"", "emu:0:5", "emu:1:2"}));
    QCOMPARE(combo->currentIndex(), 0);
    ChoosePort(t, "emu:1:2");
    t.UiTestApp::Find<QSpinBox>("midiDeviceSpin")->setValue(3);
    QCOMPARE(t.App()->MidiChoice(), (MidiPortChoice{"emu:1:2", 3}));
    // In the settings file at once: a kill now keeps it.
    QCOMPARE(t.Ini()->value("Settings/MidiPort").toString(), QString("emu:1:2"));
    QCOMPARE(t.Ini()->value("Settings/MidiDevice").toString(), QString("3"));

    QVERIFY(t.Restart());
    combo = t.UiTestApp::Find<QComboBox>("midiPortCombo");
    QCOMPARE(combo->currentData().toString(), QString("emu:1:2"));
    QCOMPARE(t.UiTestApp::Find<QSpinBox>("midiDeviceSpin")->value(), 3);
    ChoosePort(t, "");
    QCOMPARE(t.App()->MidiChoice().port, std::string());
    QCOMPARE(t.Ini()->value("Settings/MidiPort").toString(), QString());
}

void MidiKeyRangesTest::storedChoicesAreReadWithCare() {
    struct Case {
        QString port, device;
        QString shown; // the chosen item's data
        int deviceShown;
        bool marked; // the item says the port is not there now
    };
    const Case cases[] = {
        {"emu:0:5", "15", "emu:0:5", 15, false},
        {"hw:9,0", "0", "hw:9,0", 0, true}, // unplugged now: still the user's choice
        {"emu:0:5\x01", "99", "", 0, false},
        {QString(200, 'x'), "-1", "", 0, false},
    };
    for (const Case& c : cases) {
        SampleTransferTestApp t("0:5=A4000");
        t.Ini()->setValue("Settings/MidiPort", c.port);
        t.Ini()->setValue("Settings/MidiDevice", c.device);
        QVERIFY(t.Start(false));
        auto* combo = t.UiTestApp::Find<QComboBox>("midiPortCombo");
        QCOMPARE(combo->currentData().toString(), c.shown);
        QCOMPARE(t.UiTestApp::Find<QSpinBox>("midiDeviceSpin")->value(), c.deviceShown);
        QCOMPARE(combo->currentText().contains("not there now"), c.marked);
    }
}

void MidiKeyRangesTest::theKitsRangesReachTheSampler_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("way");
    QTest::newRow("A4000, port") << "0:5=A4000"
                                 << "emu:0:5"
                                 << "over MIDI port emu:0:5";
    QTest::newRow("A5000, port") << "0:5=A5000"
                                 << "emu:0:5"
                                 << "over MIDI port emu:0:5";
    QTest::newRow("A4000 takes MIDI over SCSI") << "0:5=A4000+smdimidi"
                                                << ""
                                                << "over SCSI";
    QTest::newRow("A5000 over SCSI, other readings") << "0:5=A5000+smdimidi+namepad=zero+replyselect"
                                                     << "emu:0:5"
                                                     << "over SCSI";
}

void MidiKeyRangesTest::theKitsRangesReachTheSampler() {
    QFETCH(QString, bus);
    QFETCH(QString, port);
    QFETCH(QString, way);
    SampleTransferTestApp t(bus);
    QVERIFY(t.Start());
    if (!port.isEmpty()) ChoosePort(t, port);
    FillKit(t);
    const QString report = TransferWithRanges(t);
    QVERIFY2(report.contains("Key ranges went " + way), qPrintable(report));
    QCOMPARE(t.m_boxes->m_shown.last().icon, QMessageBox::Information);
    const auto held = t.Bus()->FirstSampler()->StoredSamples();
    for (const Drum& d : kKit) {
        const EmulatedSample* s = Held(held, d.name);
        QVERIFY2(s, d.name);
        QCOMPARE(s->keyLow, d.low);
        QCOMPARE(s->keyHigh, d.high);
        QCOMPARE(int(s->pitch), int(d.root));
        // The page names what was read back, per sample.
        const QString line = QString("%1: ranges set and read back (keys %2 to %3, root %4")
                                 .arg(QString::fromLatin1(d.name))
                                 .arg(d.low)
                                 .arg(d.high)
                                 .arg(d.root);
        QVERIFY2(report.contains(line), qPrintable(report));
    }
    // The smpl chunk's 12.5 cents are a Fine of -11 of the sampler's steps (Fine is what the sampler
    // applies); it keeps about -13 cents.
    QVERIFY2(report.contains("root 38, fine -11)"), qPrintable(report));
    QCOMPARE(Held(held, "Snare")->fraction, int16_t(-13));
    QCOMPARE(Note(t), QString("Key ranges of 4 sample(s) set and read back."));
}

void MidiKeyRangesTest::withoutMidiOverScsiThePortIsNeeded() {
    SampleTransferTestApp t("0:5=A4000"); // refuses Transmit MIDI Message
    QVERIFY(t.Start());
    FillKit(t);
    // Not tried yet: the box can be ticked, and the first batch asks.
    const QString report = TransferWithRanges(t);
    QVERIFY2(report.contains("the sampler does not take MIDI over SCSI"), qPrintable(report));
    QCOMPARE(t.m_boxes->m_shown.last().icon, QMessageBox::Warning);
    for (const auto& s : t.Bus()->FirstSampler()->StoredSamples()) {
        QCOMPARE(s.keyLow, int16_t(-1));
        QCOMPARE(s.keyHigh, int16_t(128));
    }
    QVERIFY(t.Bus()->FirstSampler()->MidiTaken().empty());
    // Now known: the box says why it is off, until a port is chosen.
    auto* box = t.Find<QCheckBox>("chkSetRanges");
    QVERIFY(!box->isChecked());
    QVERIFY(!box->isEnabled());
    QVERIFY2(Note(t).contains("choose its MIDI port"), qPrintable(Note(t)));
    ChoosePort(t, "emu:0:5");
    QVERIFY(box->isEnabled());
    // Other names: the sampler now holds the first kit too, and a name must select one sample.
    FillKit(t, "2");
    const QString second = TransferWithRanges(t);
    QVERIFY2(second.contains("Key ranges went over MIDI port emu:0:5"), qPrintable(second));
    QCOMPARE(Held(t.Bus()->FirstSampler()->StoredSamples(), "Crash2")->keyLow, int16_t(46));
    // A new search forgets what the sampler did: it is asked again.
    ChoosePort(t, "");
    QVERIFY(!box->isEnabled());
    t.Tabs()->GetPreferencesPage()->OnSearch(false);
    QTRY_VERIFY(!t.Tabs()->GetPreferencesPage()->IsSearching());
    QVERIFY(box->isEnabled());
}

void MidiKeyRangesTest::whatCannotBeSetIsSaidAndNothingIsSent_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<bool>("ticked");  // the box can be ticked
    QTest::addColumn<QString>("said"); // in the note (not ticked) or the report
    QTest::newRow("A3000") << "0:5=A3000" << false << "the A3000's MIDI numbers for them are not documented";
    QTest::newRow("nothing on the port")
        << "0:5=A4000+midi-unplugged" << true << "Nothing was set: MIDI port emu:0:5: no identity reply";
    QTest::newRow("another device number") << "0:5=A4000+midi-device=5" << true << "no identity reply";
}

void MidiKeyRangesTest::whatCannotBeSetIsSaidAndNothingIsSent() {
    QFETCH(QString, bus);
    QFETCH(bool, ticked);
    QFETCH(QString, said);
    SampleTransferTestApp t(bus);
    QVERIFY(t.Start());
    ChoosePort(t, "emu:0:5");
    FillKit(t);
    QCOMPARE(t.Find<QCheckBox>("chkSetRanges")->isEnabled(), ticked);
    if (!ticked) {
        QVERIFY2(Note(t).contains(said), qPrintable(Note(t)));
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!t.Page()->IsTransferRunning(), 20000);
        if (!t.m_boxes->m_shown.isEmpty()) icon = t.m_boxes->m_shown.last().icon;
        QVERIFY(icon != QMessageBox::Warning);
    } else {
        const QString report = TransferWithRanges(t);
        QVERIFY2(report.contains(said), qPrintable(report));
        QCOMPARE(t.m_boxes->m_shown.last().icon, QMessageBox::Warning);
        QVERIFY2(Note(t).startsWith("Key ranges: nothing was set: MIDI port emu:0:5"), qPrintable(Note(t)));
    }
    QCOMPARE(t.Bus()->FirstSampler()->StoredSamples().size(), size_t(4));
    QVERIFY(t.Bus()->FirstSampler()->MidiTaken().empty());
    for (const auto& s : t.Bus()->FirstSampler()->StoredSamples())
        QCOMPARE(s.keyLow, int16_t(-1));
}

void MidiKeyRangesTest::namesThatAreNotUniqueAreRefused() {
    SampleTransferTestApp t("0:5=A4000");
    QVERIFY(t.Start());
    ChoosePort(t, "emu:0:5");
    QDir().mkpath(t.DirPath() + "/other");
    t.Page()->AddFiles({WriteDrum(t, "Kick.wav", kKit[0]), WriteDrum(t, "Snare.wav", kKit[1]),
                        WriteDrum(t, "other/Kick.wav", kKit[0])});
    const QString report = TransferWithRanges(t);
    // Both Kicks arrive (under their own numbers), but neither can be selected by its name.
    QCOMPARE(report.count("Kick: refused (its name is not unique in the list"), 2);
    QVERIFY2(report.contains("Snare: ranges set and read back"), qPrintable(report));
    QCOMPARE(Note(t), QString("Key ranges: 1 of 3 sample(s) set and read back."));
    for (const auto& s : t.Bus()->FirstSampler()->StoredSamples())
        if (s.name == "Kick") QCOMPARE(s.keyLow, int16_t(-1));
}

QTEST_MAIN(MidiKeyRangesTest)
#include "midi_keyranges_test.moc"
