// The list as an instrument in the desktop program: Open Instrument (with the preset chooser of a bank),
// Save Instrument and Save Instrument As, the window title with the unsaved state, and the Sampler Memory
// page's SFZ check box.
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "Sf2Writer.h"
#include "ui/pages/transfer/CPresetChooser.h"

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Slurp(const std::string& path) {
    QFile file(Q(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

const QString kTitle = QString::fromUtf8(kWindowTitle);

} // namespace

class InstrumentTest : public QObject {
    Q_OBJECT
  private slots:
    void menuHoldsTheInstrumentCommandsWithTheirKeys() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        auto* open = t.Window()->findChild<QAction*>("actionOpenInstrument");
        auto* save = t.Window()->findChild<QAction*>("actionSaveInstrument");
        auto* saveAs = t.Window()->findChild<QAction*>("actionSaveInstrumentAs");
        QVERIFY(open && save && saveAs);
        QCOMPARE(open->text(), QString("Open Instrument..."));
        QCOMPARE(save->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(saveAs->shortcut(), QKeySequence("Ctrl+Shift+S"));
        QCOMPARE(t.Window()->windowTitle(), kTitle);
    }

    void openEditSaveAndTheTitleFollows() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        auto chooser = std::make_shared<CScriptedFileChooser>();
        t.Page()->SetFileChooser(chooser);
        t.MakeWav("kick.wav");
        t.MakeWav("snare.wav");
        const std::string sfz = t.FilePath("kit.sfz");
        QFile file(Q(sfz));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "<region> sample=kick.wav key=36 region_label=Kick\n<region> sample=snare.wav lokey=37 hikey=40 "
            "pitch_keycenter=38 tune=-12\n");
        file.close();
        chooser->m_fileAnswers = {{Q(sfz)}};
        t.Window()->findChild<QAction*>("actionOpenInstrument")->trigger();
        QCOMPARE(chooser->m_filters.front(), CFileIntake::InstrumentFilter());
        QCOMPARE(t.Column(1), (QStringList{"Kick", "snare"}));
        QCOMPARE(t.List()->CellText(1, 4), QString("-12.00"));
        QCOMPARE(t.List()->CellText(1, 13), QString("37"));
        QCOMPARE(t.Window()->windowTitle(), "kit.sfz[*] - " + kTitle);
        QVERIFY(!t.Window()->isWindowModified());

        t.Page()->AddFiles({t.MakeWav("hat.wav")});
        QVERIFY(t.Window()->isWindowModified());
        QVERIFY(t.Page()->IsInstrumentModified());
        QTest::keyClick(t.Window(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!t.Window()->isWindowModified());
        const QString saved = Slurp(sfz);
        QCOMPARE(saved.count("<region>"), 3);
        QVERIFY(saved.contains("sample=hat.wav\nregion_label=hat\n"));
        QVERIFY(t.Page()->Status().contains("Saved 3 sample(s) as kit.sfz"));

        // Save As: a new name, ".sfz" added when it is missing; the title names it.
        chooser->m_saveAnswers = {Q(t.FilePath("copy"))};
        QTest::keyClick(t.Window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Q(t.Page()->InstrumentPath()), Q(t.FilePath("copy.sfz")));
        QCOMPARE(t.Window()->windowTitle(), "copy.sfz[*] - " + kTitle);
        QCOMPARE(Slurp(t.FilePath("copy.sfz")), Slurp(sfz));

        // Opening another instrument over unsaved changes asks first; No keeps the list.
        t.Page()->AddFiles({t.FilePath("kick.wav")});
        t.m_boxes->m_answers = {QMessageBox::No};
        chooser->m_fileAnswers = {{Q(sfz)}};
        t.Window()->findChild<QAction*>("actionOpenInstrument")->trigger();
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        QVERIFY(t.m_boxes->m_shown.front().text.contains("changes that are not saved"));
        QCOMPARE(t.List()->rowCount(), 4);
        QCOMPARE(chooser->m_fileAnswers.size(), 1); // the chooser was not shown
    }

    void aBankWithSeveralPresetsAsksWhichOne() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        kestrova::test::Sf2Bank bank;
        bank.samples = {{"Low", {}, 800, 22050, 40, 0, 0, 0, 1, 0, 0},
                        {"High", {}, 600, 22050, 70, 0, 0, 0, 1, 0, 0}};
        kestrova::test::Sf2Zone low, high;
        low.sample = 0;
        high.sample = 1;
        bank.instruments = {{"A", {low}}, {"B", {high}}};
        bank.presets = {{"First", 0, 0, {0}}, {"Second", 0, 5, {1}}};
        const std::string path = t.FilePath("bank.sf2");
        kestrova::test::WriteSf2(path, bank);
        auto chooser = std::make_shared<CScriptedFileChooser>();
        t.Page()->SetFileChooser(chooser);
        chooser->m_fileAnswers = {{Q(path)}};
        t.Window()->findChild<QAction*>("actionOpenInstrument")->trigger();
        CPresetChooser* dialog = nullptr;
        QTRY_VERIFY((dialog = t.Page()->findChild<CPresetChooser*>("presetChooser")) && dialog->isVisible());
        QCOMPARE(dialog->List()->count(), 2);
        QCOMPARE(dialog->List()->item(1)->text(), QString("0:5  Second  (1 zone)"));
        dialog->List()->setCurrentRow(1);
        dialog->findChild<QDialogButtonBox*>("presetButtons")->button(QDialogButtonBox::Open)->click();
        QTRY_COMPARE(t.List()->rowCount(), 1);
        QCOMPARE(t.List()->CellText(0, 1), QString("High"));
        QCOMPARE(t.List()->CellText(0, 2), QString("70"));
        // A bank is no file to save into: the list is unsaved and Save asks for a name.
        QCOMPARE(t.Window()->windowTitle(), "Untitled[*] - " + kTitle);
        QVERIFY(t.Window()->isWindowModified());
    }

    void droppedInstrumentsAddTheirRegions() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        t.MakeWav("a.wav");
        const std::string sfz = t.FilePath("drop.sfz");
        QFile file(Q(sfz));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<region> sample=a.wav key=50\n<region> sample=gone.wav\n");
        file.close();
        QVERIFY(IsWaveFileName(Q(sfz)));
        t.Page()->AddFiles({t.MakeWav("b.wav"), sfz});
        QCOMPARE(t.Column(1), (QStringList{"a", "b"}));
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        QVERIFY(t.m_boxes->m_shown.front().text.contains("drop.sfz:2: the sample"));
    }

    void theSamplerMemoryPageWritesAnInstrumentByDefault() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        auto* box = t.Window()->findChild<QCheckBox*>("checkReceiveSfz");
        QVERIFY(box);
        QVERIFY(box->isChecked());
    }
};

QTEST_MAIN(InstrumentTest)
#include "instrument_test.moc"
