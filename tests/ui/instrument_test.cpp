// The list as an instrument in the desktop program: Open Instrument (with the preset chooser of a bank),
// Save Instrument and Save Instrument As, the window title with the unsaved state, and the Sampler Memory
// page's SFZ check box.
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "Sf2Writer.h"
#include "ui/pages/transfer/CPresetChooser.h"

namespace {

// Shortens the many conversions below, since the test app hands out paths as std::string while Qt
// wants QString. The bytes are read as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A file that can't be opened reads as empty text, just like an empty file, so comparing two
// results means something only once one of them is known to have content.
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
    // The list emptied by a Transfer or by Erase All is a change, and saving no entries over a kit that
    // holds regions asks first: the file keeps its regions unless the user says so.
    void anEmptiedListNeverOverwritesTheSavedKitUnasked() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        auto chooser = std::make_shared<CScriptedFileChooser>();
        t.Page()->SetFileChooser(chooser);
        const std::string sfz = t.FilePath("kit2.sfz");
        t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav")});
        chooser->m_saveAnswers = {Q(sfz)};
        t.Page()->OnSaveInstrumentAs();
        const QString kit = Slurp(sfz);
        QCOMPARE(kit.count("<region>"), 2);
        QVERIFY(!t.Window()->isWindowModified());

        for (const char* how : {"transfer", "erase all"}) {
            if (QString(how) == "transfer") {
                t.Page()->OnTransfer();
                QVERIFY(QTest::qWaitFor([&] { return !t.Page()->IsTransferRunning(); }, 20000));
            } else {
                t.Page()->OnUndo(); // the sent entries come back
                QCOMPARE(t.List()->rowCount(), 2);
                t.Page()->MarkSaved();
                t.Page()->OnEraseAll(); // nothing edited: no question
            }
            QCOMPARE(t.List()->rowCount(), 0);
            QVERIFY2(t.Window()->isWindowModified(), how);
            t.m_boxes->m_shown.clear();
            QTest::keyClick(t.Window(), Qt::Key_S, Qt::ControlModifier); // the default answer: Cancel
            QCOMPARE(t.m_boxes->m_shown.size(), 1);
            QVERIFY2(
                t.m_boxes->m_shown[0].text.startsWith("The list is empty, and kit2.sfz holds 2 region(s)."),
                qPrintable(t.m_boxes->m_shown[0].text));
            QCOMPARE(Slurp(sfz), kit);
            QCOMPARE(t.Page()->Status(), QString("Not saved: kit2.sfz keeps its 2 region(s)"));
            QVERIFY(t.Window()->isWindowModified());
        }
        // Said on purpose, it is saved.
        t.m_boxes->m_answers << QMessageBox::Save;
        QTest::keyClick(t.Window(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Slurp(sfz).count("<region>"), 0);
        QVERIFY(!t.Window()->isWindowModified());
    }

    void menuHoldsTheInstrumentCommandsWithTheirKeys() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        auto* open = t.Window()->findChild<QAction*>("actionOpenInstrument");
        auto* save = t.Window()->findChild<QAction*>("actionSaveInstrument");
        auto* saveAs = t.Window()->findChild<QAction*>("actionSaveInstrumentAs");
        QVERIFY(open && save && saveAs);
        QCOMPARE(open->text(), QString("&Open Instrument..."));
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
        QTRY_COMPARE(t.Column(1), (QStringList{"Kick", "snare"}));
        QCOMPARE(t.List()->CellText(1, 4), QString("-12.00"));
        QCOMPARE(t.List()->CellText(1, 13), QString("37"));
        QCOMPARE(t.Window()->windowTitle(), "kit.sfz[*] - " + kTitle);
        QVERIFY(!t.Window()->isWindowModified());

        t.Page()->AddFiles({t.MakeWav("hat.wav")});
        QVERIFY(t.Window()->isWindowModified());
        QVERIFY(t.Page()->IsInstrumentModified());
        // A file Kestrova did not write: the first save asks, Save As first; Overwrite writes it.
        t.m_boxes->m_answers << QMessageBox::Yes;
        QTest::keyClick(t.Window(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        QVERIFY2(t.m_boxes->m_shown[0].text.startsWith("kit.sfz was not written by Kestrova."),
                 qPrintable(t.m_boxes->m_shown[0].text));
        QCOMPARE(t.m_boxes->m_shown[0].buttonTexts, (QStringList{"Save As...", "Overwrite"}));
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

        // Opening another instrument over unsaved changes asks first (Save, Discard, Cancel); Cancel keeps
        // the list.
        t.Page()->AddFiles({t.FilePath("kick.wav")});
        t.m_boxes->m_shown.clear();
        t.m_boxes->m_answers = {QMessageBox::Cancel};
        chooser->m_fileAnswers = {{Q(sfz)}};
        t.Window()->findChild<QAction*>("actionOpenInstrument")->trigger();
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        QVERIFY(t.m_boxes->m_shown.front().text.contains("changes that are not saved"));
        QCOMPARE(t.m_boxes->m_shown.front().buttons,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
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
        bank.presets = {{"Second", 0, 5, {1}}, {"First", 0, 0, {0}}}; // not in program order in the file
        const std::string path = t.FilePath("bank.sf2");
        kestrova::test::WriteSf2(path, bank);
        auto chooser = std::make_shared<CScriptedFileChooser>();
        t.Page()->SetFileChooser(chooser);
        chooser->m_fileAnswers = {{Q(path)}};
        t.Window()->findChild<QAction*>("actionOpenInstrument")->trigger();
        CPresetChooser* dialog = nullptr;
        QTRY_VERIFY((dialog = t.Page()->findChild<CPresetChooser*>("presetChooser")) && dialog->isVisible());
        QCOMPARE(dialog->List()->count(), 2);
        // In bank and program order, with their zones; the filter keeps what matches and chooses it.
        QCOMPARE(dialog->List()->item(0)->text(), QString("0:0  First  (1 zone)"));
        QCOMPARE(dialog->List()->item(1)->text(), QString("0:5  Second  (1 zone)"));
        QCOMPARE(dialog->ChosenPreset(), QString("0:0"));
        dialog->Filter()->setText("sec");
        QVERIFY(dialog->List()->item(0)->isHidden());
        QCOMPARE(dialog->ChosenPreset(), QString("0:5"));
        dialog->Filter()->setText("nothing like it");
        QVERIFY(!dialog->findChild<QDialogButtonBox*>("presetButtons")
                     ->button(QDialogButtonBox::Open)
                     ->isEnabled());
        dialog->Filter()->setText("0:5");
        QCOMPARE(dialog->ChosenPreset(), QString("0:5"));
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
        // The second region names a wave file that was not made. It must not keep the first region
        // out of the list.
        file.write("<region> sample=a.wav key=50\n<region> sample=gone.wav\n");
        file.close();
        // Despite its name, the check must also accept an .sfz name.
        QVERIFY(IsWaveFileName(Q(sfz)));
        t.Page()->AddFiles({t.MakeWav("b.wav"), sfz});
        // The files go in at once, the instrument's regions once it has been read.
        QTRY_COMPARE(t.Column(1), (QStringList{"b", "a"}));
        QTRY_COMPARE(t.m_boxes->m_shown.size(), 1);
        QVERIFY(t.m_boxes->m_shown.front().text.contains("drop.sfz:2: the sample"));
    }

    void openingReportsProgressAndCancelLeavesTheListAsItWas() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        kestrova::test::Sf2Bank bank;
        bank.samples = {{"One", {}, 800, 22050, 40, 0, 0, 0, 1, 0, 0},
                        {"Two", {}, 800, 22050, 50, 0, 0, 0, 1, 0, 0},
                        {"Three", {}, 800, 22050, 60, 0, 0, 0, 1, 0, 0}};
        kestrova::test::Sf2Zone one, two, three;
        // The zones meet at keys 45/46 and 55/56 without overlapping and the bank has a single
        // preset, so opening runs through without a question and no chooser is set.
        one.sample = 0;
        one.highKey = 45;
        two.sample = 1;
        two.lowKey = 46;
        two.highKey = 55;
        three.sample = 2;
        three.lowKey = 56;
        bank.instruments = {{"Kit", {one, two, three}}};
        bank.presets = {{"Kit", 0, 0, {0}}};
        const std::string path = t.FilePath("kit.sf2");
        kestrova::test::WriteSf2(path, bank);

        // Read on the worker: the page stays shut meanwhile and hears of each zone taken out.
        t.Page()->OpenInstrumentFile(path, true);
        // Checked before the event loop runs again: the page must be shut by the time
        // OpenInstrumentFile() returns, or a user could edit the list while it is being read.
        QVERIFY(t.Page()->IsOpeningInstrument());
        QVERIFY(t.Page()->IsTransferRunning());
        QVERIFY(!t.List()->isEnabled());
        QTRY_VERIFY(!t.Page()->IsOpeningInstrument());
        QCOMPARE(t.Column(1), (QStringList{"One", "Two", "Three"}));
        // The last progress report stays readable after the end, one item for each of the three
        // zones.
        QCOMPARE(t.Page()->InstrumentProgress().item, 3);
        QCOMPARE(t.Page()->InstrumentProgress().itemCount, 3);
        QVERIFY(t.List()->isEnabled());
        QVERIFY(t.Page()->History().CanUndo());

        // Cancel: nothing of the bank comes in, and no step is kept; Undo still takes back the first open.
        t.Page()->OpenInstrumentFile(path, true);
        auto* progress = t.Page()->findChild<QProgressDialog*>("instrumentProgress");
        QVERIFY(progress);
        // Searched without a name, so this relies on Cancel being the first push button the
        // progress dialog holds.
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        // Clicked without going back to the event loop in between, so the end of the reading can't
        // be handled before the cancel.
        cancel->click();
        QTRY_VERIFY(!t.Page()->IsOpeningInstrument());
        QCOMPARE(t.Column(1), (QStringList{"One", "Two", "Three"}));
        QVERIFY(t.Page()->Status().contains("Opening kit.sf2 cancelled; the list is as it was"));
        QVERIFY(t.List()->isEnabled());
        // A single undo takes back all three rows, so opening a bank is one step. That nothing is
        // left to undo afterwards proves that the cancelled opening added no step.
        t.Page()->OnUndo();
        QCOMPARE(t.List()->rowCount(), 0);
        QVERIFY(!t.Page()->History().CanUndo());
    }

    void velocityLayersAreAskedForWithTheLoudestOffered() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        auto chooser = std::make_shared<CScriptedFileChooser>();
        t.Page()->SetFileChooser(chooser);
        t.MakeWav("soft.wav");
        t.MakeWav("mid.wav");
        t.MakeWav("loud.wav");
        t.MakeWav("bass.wav");
        const std::string sfz = t.FilePath("layers.sfz");
        QFile file(Q(sfz));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<group> lokey=60 hikey=72\n"
                   "<region> sample=loud.wav lovel=91 hivel=127\n"
                   "<region> sample=soft.wav hivel=40\n"
                   "<region> sample=mid.wav lovel=41 hivel=90\n"
                   "<group> lokey=30 hikey=40\n<region> sample=bass.wav\n");
        file.close();

        struct Case {
            QList<int> answer;
            QStringList rows;
        };
        const Case cases[] = {
            {{1}, {"mid", "bass"}}, // the second layer, counted from the softest
            {{}, {"loud", "bass"}}, // OK on the offered row: the loudest
            {{-1}, {}},             // Cancel: nothing opens
        };
        for (const Case& c : cases) {
            chooser->m_layerAnswers = c.answer;
            chooser->m_layerLists.clear();
            t.Page()->OpenInstrumentFile(sfz, true);
            QTRY_VERIFY(!t.Page()->IsOpeningInstrument());
            QCOMPARE(chooser->m_layerLists.size(), 1);
            QCOMPARE(chooser->m_layerLists.front(),
                     (QStringList{"Layer 1: velocity 0-40 (1 region)", "Layer 2: velocity 41-90 (1 region)",
                                  "Layer 3: velocity 91-127 (1 region), the loudest"}));
            QCOMPARE(chooser->m_layerDefaults.back(), 2);
            QCOMPARE(chooser->m_layerQuestions.back(), QString("layers.sfz"));
            if (c.rows.isEmpty()) {
                QVERIFY(t.Page()->Status().contains("layers.sfz was not opened; the list is as it was"));
                QCOMPARE(t.Column(1), (QStringList{"loud", "bass"})); // what the case before opened
            } else {
                QCOMPARE(t.Column(1), c.rows);
                // The window's own words: the layer taken, and no command-line option.
                QVERIFY2(t.Page()->Status().contains(
                             QString("layer %1 of 3 (velocity").arg(c.answer.isEmpty() ? 3 : 2)),
                         qPrintable(t.Page()->Status()));
                QVERIFY(t.Page()->Status().contains("2 regions of the other layers left out"));
                QVERIFY(!t.Page()->Status().contains("--"));
            }
        }
    }

    void theIgnoredOpcodesNoteIsInTheStatusTooltip() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        t.Window()->resize(700, t.Window()->height());
        t.MakeWav("pad.wav");
        const std::string sfz = t.FilePath("pad.sfz");
        QFile file(Q(sfz));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<region> sample=pad.wav ampeg_attack=0.2 ampeg_release=1 offset=200 seq_length=2 "
                   "cutoff=900 resonance=3 pan=-20 volume=-3 amp_veltrack=50 trigger=attack\n");
        file.close();
        t.Page()->OpenInstrumentFile(sfz, true);
        QTRY_VERIFY(!t.Page()->IsOpeningInstrument());
        auto* status = t.Window()->findChild<QLabel*>("ctlStatus");
        QVERIFY(status);
        const QString text = t.Page()->Status();
        QVERIFY(text.contains("ignored:"));
        QVERIFY(text.endsWith("plays it as it is"));
        QCOMPARE(status->toolTip(), text);
        // Far longer than the line is wide: the line stays one line (the page is not laid out again), the
        // tooltip holds all of it, and the file's name comes once.
        const QFontMetrics metrics(status->font());
        QVERIFY(metrics.horizontalAdvance(text) > 2 * status->contentsRect().width());
        QVERIFY(status->height() < 2 * metrics.height());
        QCOMPARE(text.count("pad.sfz"), 1);
        QVERIFY(status->geometry().bottom() < t.Page()->height());
    }

    void theSamplerMemoryPageWritesAnInstrumentByDefault() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        // Found without opening the Sampler Memory tab, so the box and its default must exist as
        // soon as the program has started.
        auto* box = t.Window()->findChild<QCheckBox*>("checkReceiveSfz");
        QVERIFY(box);
        QVERIFY(box->isChecked());
    }
};

QTEST_MAIN(InstrumentTest)
#include "instrument_test.moc"
