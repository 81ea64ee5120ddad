// The user's work on the Sample Transfer page: the row Erase takes, undo and redo, questions before
// anything is lost, auto-tune that keeps chosen keys, duplicates, and readouts that say what happened.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <functional>

#include "SampleTransferTestApp.h"
#include "ui/dialogs/CAutoTuneDialog.h"

namespace {

// visualItemRect() answers in viewport coordinates, so the click goes to the viewport and not to
// the list itself. Row and column are zero-based, and the cell must already hold an item.
void ClickCell(CSampleListCtrl* list, int row, int column) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(row, column)).center());
}

// A file with a smpl chunk that names its root key.
std::string MakeKeyed(SampleTransferTestApp& t, const std::string& name, uint32_t root, double hz) {
    // The tone and the root key are set independently, so a test can name a key that the pitch
    // contradicts: keyed.wav below claims 60 while it sounds at 440 Hz, which is 69.
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(hz, 44100, 8000));
    layout.withSmpl = true;
    layout.unityNote = root;
    std::string path = t.FilePath(name);
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

// Takes a snapshot of the list as text, one string a row with its 16 cells joined by "|". Two
// snapshots are equal only if texts and row order both match; tooltips and selection are not part
// of it.
QStringList Rows(SampleTransferTestApp& t) {
    QStringList rows;
    for (int r = 0; r < t.List()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 16; ++c)
            cells << t.List()->CellText(r, c);
        rows << cells.join("|");
    }
    return rows;
}

// Relies on OnAutoTune() coming back while the dialog is still open as a child of the page.
// findChild() gives null if there is none, so callers that use the dialog directly check it first.
CAutoTuneDialog* OpenAutoTune(SampleTransferTestApp& t) {
    t.Page()->OnAutoTune();
    return t.Page()->findChild<CAutoTuneDialog*>();
}

// Tunes with whatever options the dialog has at that moment, so a test sets its buttons and boxes
// before calling this. Returns false if the dialog is still visible after 10 s.
bool RunAutoTune(SampleTransferTestApp& t, CAutoTuneDialog* dialog) {
    // The dialog may be deleted when it closes. QPointer turns null then, so the wait below
    // accepts both a deleted and a hidden dialog without touching freed memory.
    QPointer<CAutoTuneDialog> alive(dialog);
    dialog->OnTuneAll();
    const bool ended = QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }, 10000);
    // The main window is the active one again, as when the dialog closes on a desktop.
    QApplication::setActiveWindow(t.Window());
    return ended;
}

} // namespace

// Qt Test runs the private slots one after another, and each builds its own SampleTransferTestApp,
// so list, history and recorded message boxes start afresh. The slot ending in _data is no test:
// it supplies the rows for its namesake.
class SampleTransferKeepWorkTest : public QObject {
    Q_OBJECT
  private slots:
    void eraseTakesTheRowClickedOnAnyCell();
    void everyListStepCanBeUndoneAndRedone_data();
    void everyListStepCanBeUndoneAndRedone();
    void editMenuNamesTheStep();
    void eraseAllAsksWhenEntriesWereEdited();
    void quittingAsksWhenTheListHoldsUnsavedWork();
    void autoTuneLeavesChosenKeysAloneByDefault();
    void duplicatesAreToldAndMarked();
    void numericColumnsFitTheirTexts();
    void eachOperationReplacesTheStatusLine();
    void previewWithoutAudioDeviceSaysSo();
};

// The Erase button must follow the highlighted row however it was chosen: by a cell that opens an
// editor, by one that does not, or by the keyboard. Its caption counts from 1 while rows count
// from 0, so row 4 reads "Nr: 5".
void SampleTransferKeepWorkTest::eraseTakesTheRowClickedOnAnyCell() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    std::vector<std::string> paths;
    for (const char* n : {"a", "b", "c", "d", "e"})
        paths.push_back(t.MakeWav(std::string(n) + ".wav"));
    t.Page()->AddFiles(paths);
    CSampleListCtrl* list = t.List();
    ClickCell(list, 1, 1); // Name of row 2: the editor opens
    QCOMPARE(Caption(t.Find<QPushButton>("btnEraseRow")), QString("Erase Nr: 2"));
    ClickCell(list, 4, 15); // Path of row 5: cannot be edited, but the row is highlighted
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 4);
    QCOMPARE(Caption(t.Find<QPushButton>("btnEraseRow")), QString("Erase Nr: 5"));
    QTest::mouseClick(t.Find<QPushButton>("btnEraseRow"), Qt::LeftButton);
    QCOMPARE(t.Column(1), (QStringList{"a", "b", "c", "d"}));
    // The arrow keys choose as well.
    ClickCell(list, 0, 12);
    // From row 0 the key moves to row 1, so the button must name Nr 2, which is "b" now that "e"
    // is gone.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(Caption(t.Find<QPushButton>("btnEraseRow")), QString("Erase Nr: 2"));
    QTest::mouseClick(t.Find<QPushButton>("btnEraseRow"), Qt::LeftButton);
    QCOMPARE(t.Column(1), (QStringList{"a", "c", "d"}));
}

// Each string does three jobs: it names the test row, is the key into the steps map, and is the
// exact name expected from the undo history. A new step needs the same spelling here and in the
// map.
void SampleTransferKeepWorkTest::everyListStepCanBeUndoneAndRedone_data() {
    QTest::addColumn<QString>("step");
    for (const char* s :
         {"Erase Nr. 2", "Erase Invalid", "Erase All", "Sort", "Auto Map", "Renumber", "Reset All",
          "Auto Tune", "Auto Tune of Nr. 1", "Edit Name of Nr. 1", "Edit Root Key of Nr. 2", "Add 1 File"})
        QTest::newRow(s) << QString(s);
}

// Runs one step on a fresh list, then compares snapshots: undo must give back the text before the
// step, redo the text after it.
void SampleTransferKeepWorkTest::everyListStepCanBeUndoneAndRedone() {
    QFETCH(QString, step);
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // The files are picked so that the steps have something to change: "b" comes before "a" for
    // Sort, the tones are an octave apart for Auto Tune, and bad.wav differs in bit depth to give
    // Erase Invalid an entry.
    t.Page()->AddFiles({t.MakeWav("b.wav", 3000, 44100, 16, 440.0),
                        t.MakeWav("a.wav", 3000, 44100, 16, 880.0), t.MakeWav("bad.wav", 300, 44100, 24)});
    CSampleTransferPage* page = t.Page();
    const QStringList before = Rows(t);
    // The lambdas hold references to the locals above, and only the one chosen by at() runs. at()
    // throws for a name that is not in the map, so a misspelt row cannot pass unnoticed.
    const std::map<QString, std::function<void()>> steps = {
        {"Erase Nr. 2",
         [&] {
             // Erase works on the selected row, so the selection has to come first. Index 1 is the
             // entry the history calls Nr. 2.
             page->OnItemSelected(1);
             page->OnEraseNr();
         }},
        {"Erase Invalid", [&] { page->OnEraseInvalid(); }},
        {"Erase All", [&] { page->OnEraseAll(); }},
        {"Sort", [&] { page->OnSortSamples(); }},
        {"Auto Map", [&] { page->OnAutoMap(); }},
        {"Renumber", [&] { page->OnRenumber(); }},
        {"Reset All", [&] { page->OnResetAll(); }},
        {"Auto Tune", [&] { QVERIFY(RunAutoTune(t, OpenAutoTune(t))); }},
        {"Auto Tune of Nr. 1", [&] { page->OnAutoTuneKey(0); }},
        {"Edit Name of Nr. 1",
         [&] {
             // The click opens the editor that the next line writes into; EndEdit(true) then takes
             // the text over as one step of the history.
             ClickCell(t.List(), 0, 1);
             t.List()->Editor()->setText("Kick");
             t.List()->EndEdit(true);
         }},
        {"Edit Root Key of Nr. 2",
         [&] {
             ClickCell(t.List(), 1, 2);
             t.List()->Editor()->setText("72");
             t.List()->EndEdit(true);
         }},
        {"Add 1 File", [&] { page->AddFiles({t.MakeWav("c.wav")}); }},
    };
    steps.at(step)();
    const QStringList after = Rows(t);
    // Without this check a step that did nothing would pass, as undoing nothing also gives the old
    // rows.
    QVERIFY(after != before);
    QCOMPARE(QString::fromStdString(page->History().UndoName()), step);
    // Undo and redo go through the keyboard, so the shortcuts of the window are tested along with
    // the history. They need the main window to be active, which is why RunAutoTune() activates it
    // again.
    QTest::keyClick(t.Window(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Rows(t), before);
    QVERIFY(page->Status().contains(step));
    QTest::keyClick(t.Window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Rows(t), after);
}

// The first two entries of the Edit menu are Undo and Redo, found here by position: putting
// another action before them breaks this test.
void SampleTransferKeepWorkTest::editMenuNamesTheStep() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav")});
    QMenu* edit = t.Window()->findChild<QMenu*>("menuEdit");
    QVERIFY(edit);
    t.Page()->OnAutoMap();
    QCOMPARE(edit->actions().at(0)->text(), QString("&Undo Auto Map"));
    // A step just done leaves nothing to redo.
    QVERIFY(!edit->actions().at(1)->isEnabled());
    edit->actions().at(0)->trigger();
    // Adding files is a step of its own, so with Auto Map taken back the menu offers the one
    // before it.
    QCOMPARE(edit->actions().at(0)->text(), QString("&Undo Add 2 Files"));
    QCOMPARE(edit->actions().at(1)->text(), QString("&Redo Auto Map"));
    QVERIFY(edit->actions().at(1)->isEnabled());
    // On another page the list cannot be seen, so it is not changed from there.
    t.Tabs()->setCurrentIndex(CPageTabCtrl::PreferencesPage);
    QVERIFY(!edit->actions().at(0)->isEnabled());
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    QVERIFY(edit->actions().at(0)->isEnabled());
}

void SampleTransferKeepWorkTest::eraseAllAsksWhenEntriesWereEdited() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav"), t.MakeWav("c.wav")});
    // Nothing edited: erased without a question (Undo brings the files back).
    t.Page()->OnEraseAll();
    QVERIFY(t.m_boxes->m_shown.isEmpty());
    QCOMPARE(t.List()->rowCount(), 0);
    // Brings the three files back unedited, so the rename that follows makes exactly one edited
    // entry for the question to count.
    t.Page()->OnUndo();
    ClickCell(t.List(), 1, 1);
    t.List()->Editor()->setText("Snare");
    t.List()->EndEdit(true);
    // The answer is queued before the call because the question is asked and answered inside
    // OnEraseAll().
    t.m_boxes->m_answers << QMessageBox::No;
    t.Page()->OnEraseAll();
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QVERIFY2(t.m_boxes->m_shown[0].text.contains("Erase all 3 sample(s)") &&
                 t.m_boxes->m_shown[0].text.contains("1 of them were edited"),
             qPrintable(t.m_boxes->m_shown[0].text));
    // "No" must leave both the rows and the typed name as they were.
    QCOMPARE(t.Column(1), (QStringList{"a", "Snare", "c"}));
    t.m_boxes->m_answers << QMessageBox::Yes;
    t.Page()->OnEraseAll();
    QCOMPARE(t.List()->rowCount(), 0);
}

void SampleTransferKeepWorkTest::quittingAsksWhenTheListHoldsUnsavedWork() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    QAction* quit = t.Window()->findChild<QAction*>("actionExit");
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav")});
    t.Page()->OnResetAll();
    QVERIFY(t.Page()->HasUnsavedWork());
    t.m_boxes->m_answers << QMessageBox::Cancel;
    QTest::keyClick(t.Window(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QVERIFY2(t.m_boxes->m_shown[0].text.contains("2 sample(s) in the list, 2 of them edited"),
             qPrintable(t.m_boxes->m_shown[0].text));
    // Save, Discard or Cancel, as desktop programs ask; Save is the default.
    QCOMPARE(t.m_boxes->m_shown[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QVERIFY(t.Window()->isVisible());
    // Saved (the instrument file does this): nothing to ask.
    QSignalSpy changed(t.Page(), &CSampleTransferPage::unsavedWorkChanged);
    t.Page()->MarkSaved();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!t.Page()->HasUnsavedWork());
    t.Page()->OnAutoMap();
    QVERIFY(t.Page()->HasUnsavedWork());
    t.m_boxes->m_answers << QMessageBox::Discard;
    quit->trigger();
    QCOMPARE(t.m_boxes->m_shown.size(), 2);
    QVERIFY(!t.Window()->isVisible());
}

void SampleTransferKeepWorkTest::autoTuneLeavesChosenKeysAloneByDefault() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // A file's own C3, a file without a key, and one whose key gets typed.
    t.Page()->AddFiles(
        {MakeKeyed(t, "keyed.wav", 60, 440.0), t.MakeWav("plain.wav", 8000), t.MakeWav("typed.wav", 8000)});
    ClickCell(t.List(), 2, 2);
    t.List()->Editor()->setText("50");
    t.List()->EndEdit(true);
    t.Page()->OnAutoMap(); // ranges wider than one key
    const QStringList ranges = {t.List()->CellText(0, 13) + "-" + t.List()->CellText(0, 14),
                                t.List()->CellText(1, 13) + "-" + t.List()->CellText(1, 14),
                                t.List()->CellText(2, 13) + "-" + t.List()->CellText(2, 14)};
    const QStringList roots = t.Column(2);
    CAutoTuneDialog* dialog = OpenAutoTune(t);
    QVERIFY(dialog);
    QCOMPARE(dialog->ValidCount(), 3);
    QCOMPARE(dialog->UnchosenCount(), 1);
    QVERIFY(dialog->UnchosenButton()->isChecked());
    QVERIFY(dialog->AllButton()->text().contains("(3)"));
    QVERIFY(dialog->UnchosenButton()->text().contains("(1)"));
    QVERIFY(!dialog->ResetRangesBox()->isChecked());
    QCOMPARE(dialog->TuneAllButton()->text(),
             QString("Auto - Detect the Pitch of 1 Sample(s) without a chosen root key"));
    QVERIFY(RunAutoTune(t, dialog));
    // Only the plain file was tuned (440 Hz is A3, 69), and every range stays.
    const int plain = int(t.Column(1).indexOf("plain"));
    QCOMPARE(t.List()->CellText(plain, 2), QString("69"));
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(t.List()->CellText(r, 13) + "-" + t.List()->CellText(r, 14), ranges[r]);
        if (r != plain) QCOMPARE(t.List()->CellText(r, 2), roots[r]);
    }
    // All of them when asked, and the ranges shrink when asked.
    dialog = OpenAutoTune(t);
    dialog->AllButton()->setChecked(true);
    dialog->ResetRangesBox()->setChecked(true);
    QCOMPARE(dialog->TuneAllButton()->text(), QString("Auto - Detect the Pitch of 3 valid Sample(s)"));
    QVERIFY(RunAutoTune(t, dialog));
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(t.List()->CellText(r, 13), t.List()->CellText(r, 2));
        QCOMPARE(t.List()->CellText(r, 14), t.List()->CellText(r, 2));
    }
    // Every key chosen (as after opening a saved kit): the choice starts on the samples there are, and a
    // choice of none cannot be pressed.
    t.Page()->OnResetAll();
    dialog = OpenAutoTune(t);
    QCOMPARE(dialog->UnchosenCount(), 0);
    QVERIFY(dialog->AllButton()->isChecked());
    QVERIFY(dialog->TuneAllButton()->isEnabled());
    dialog->UnchosenButton()->setChecked(true);
    QVERIFY(!dialog->TuneAllButton()->isEnabled());
    dialog->reject();
}

// The list holds a, b, a, b, c after the second AddFiles(). Duplicates are added all the same; the
// status line counts them and the tooltips of both partners point at each other, so item 2 names
// Nr. 1 and item 0 names Nr. 3.
void SampleTransferKeepWorkTest::duplicatesAreToldAndMarked() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    const std::string a = t.MakeWav("a.wav");
    const std::string b = t.MakeWav("b.wav");
    t.Page()->AddFiles({a, b});
    t.Page()->AddFiles({a, b, t.MakeWav("c.wav")});
    QCOMPARE(t.Page()->Status(), QString("3 files added; 2 files are in the list already; added again"));
    QCOMPARE(t.List()->item(2, 1)->toolTip(), QString("The same file as Nr. 1"));
    QCOMPARE(t.List()->item(0, 1)->toolTip(), QString("The same file as Nr. 3"));
    QVERIFY(t.List()->item(4, 1)->toolTip().isEmpty());
    // Two files of the same name in different folders carry the same name on the sampler.
    QDir(t.DirPath()).mkdir("other");
    t.Page()->AddFiles({t.MakeWav("other/c.wav")});
    QVERIFY2(t.Page()->Status().contains("the same name on the sampler"), qPrintable(t.Page()->Status()));
    // The paths differ, so this is the name warning and not "The same file": the new row 6 clashes
    // with c.wav in row 5.
    QCOMPARE(t.List()->item(5, 1)->toolTip(), QString("The same name on the sampler as Nr. 5"));
    // Renamed, it is told apart again.
    ClickCell(t.List(), 5, 1);
    // Renaming one of the pair must clear the tooltip of the other as well, though that row was
    // not touched.
    t.List()->Editor()->setText("c2");
    t.List()->EndEdit(true);
    QVERIFY(t.List()->item(5, 1)->toolTip().isEmpty());
    QVERIFY(t.List()->item(4, 1)->toolTip().isEmpty());
}

void SampleTransferKeepWorkTest::numericColumnsFitTheirTexts() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // 300 s at 2000 Hz: "300.00" seconds, "1171.9" kByte.
    t.Page()->AddFiles({t.MakeWav("long.wav", 600000, 2000)});
    // Lets the event loop handle pending events before the widths are measured.
    QTest::qWait(20);
    CSampleListCtrl* list = t.List();
    QCOMPARE(list->CellText(0, 11), QString("300.00"));
    // Leaves out column 1, the name, and column 15, the path: their texts can be of any length.
    for (int c : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
        const QString text = list->CellText(0, c);
        // The text needs 6 pixels to spare beyond its own width in the font of the list.
        QVERIFY2(
            list->columnWidth(c) >= list->fontMetrics().horizontalAdvance(text) + 6,
            qPrintable(QString("column %1 is %2 px for \"%3\"").arg(c).arg(list->columnWidth(c)).arg(text)));
    }
}

// Each comparison takes the whole status line, so text left over from the operation before would
// fail it.
void SampleTransferKeepWorkTest::eachOperationReplacesTheStatusLine() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // Only the four letters of the RIFF tag, without size or chunks: the file exists but cannot be
    // read as a WAV. It never enters the list, hence the count of 1 in the lines that follow.
    kestrova::test::WriteFile(t.FilePath("broken.wav"), {'R', 'I', 'F', 'F'});
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.FilePath("broken.wav")});
    QCOMPARE(t.Page()->Status(), QString("1 file added; 1 file could not be read: broken.wav"));
    t.Page()->OnAutoMap();
    QCOMPARE(t.Page()->Status(), QString("Auto Map: the key ranges of 1 sample(s) cover the keyboard"));
    t.Page()->OnResetAll();
    QCOMPARE(t.Page()->Status(), QString("Root key of 1 sample(s) set to C3"));
    t.Page()->OnSortSamples();
    QCOMPARE(t.Page()->Status(), QString("Sorted 1 sample(s) by name"));
}

void SampleTransferKeepWorkTest::previewWithoutAudioDeviceSaysSo() {
    SampleTransferTestApp t;
    // Set before Start(), so the application runs without an audio output from the beginning.
    t.m_player->m_hasOutput = false;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav")});
    ClickCell(t.List(), 0, 3);
    QTest::keyClick(t.List(), Qt::Key_F2);
    // The key press must end in a message rather than in silence, and the message counts the entry
    // from 1.
    QCOMPARE(t.Page()->Status(), QString("Nr. 1 cannot be heard: this computer has no audio output device"));
}

QTEST_MAIN(SampleTransferKeepWorkTest)
#include "sampletransfer_keepwork_test.moc"
