// The Sample Transfer page: start state, file intake, the list tools and the auto-tune dialog.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "ui/dialogs/CAutoTuneDialog.h"
#include "ui/widgets/CSpinButtonCtrl.h"
#include "ui/widgets/CValueEdit.h"

namespace {

// Sends a drag over the list and, when it was taken, the drop; true when the drop was accepted.
bool Drop(CSampleListCtrl* list, const QStringList& paths) {
    // Lives on the stack: the three events keep only a pointer to it, which is enough because
    // sendEvent runs the handlers before it returns.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // Item views take drag and drop on their viewport, so the position is in viewport coordinates
    // and the events go there, not to the list itself.
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    // Qt sends no move or drop to a widget that refused the enter, so the helper stops here too
    // and the list must stay as it was.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    // Drag and drop events start out ignored, so both flags are true only when the list's handlers
    // accepted the move and the drop.
    return move.isAccepted() && drop.isAccepted();
}

// Paths come from the test app as std::string; fromStdString reads them as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// Qt Test runs the slots in declaration order, drops_data feeding drops. Each test builds its own
// SampleTransferTestApp, and drops does so for every data row, so no rows, files or field values
// carry over from one test to the next.
class SampleTransferPageTest : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void tooltipsOnTheIconButtonsOnly();
    void filesThroughTheSink();
    void drops_data();
    void drops();
    void fileChooserRemembersItsStart();
    void folderChooserTakesWavFilesInNameOrder();
    void renumberResetAndWhiteKeys();
    void noteFieldsAreValidatedAndStepped();
    void sortCaptionsAndOrder();
    void eraseButtons();
    void autoMapSetsRanges();
    void autoTuneDialogCountsAndRuns();
    void autoTuneDialogCancelledChangesNothing();
};

// Runs before anything is added: the texts and values checked here are the defaults that later
// tests count on, such as start note 60 and step 1 in renumberResetAndWhiteKeys.
void SampleTransferPageTest::startState() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    QCOMPARE(Caption(t.Find<QPushButton>("btnRenumber")), QString("Renumber - Start Note: C3"));
    QCOMPARE(Caption(t.Find<QPushButton>("btnResetAll")), QString("Reset All - Initial Note: C3"));
    QCOMPARE(t.Find<CValueEdit>("editStartNote")->text(), QString("60"));
    QCOMPARE(t.Find<CValueEdit>("editStep")->text(), QString("1"));
    QCOMPARE(t.Find<CValueEdit>("editResetNote")->text(), QString("60"));
    QVERIFY(t.Find<QRadioButton>("radStep")->isChecked());
    QVERIFY(!t.Find<QRadioButton>("radWhiteKeys")->isChecked());
    QCOMPARE(Caption(t.Find<QPushButton>("btnSort")), QString("Sort Samples:\nby Name"));
    QVERIFY(t.Find<QRadioButton>("radSortName")->isChecked());
    QVERIFY(!t.Find<QRadioButton>("radSortRoot")->isChecked());
    QVERIFY(!t.Find<QRadioButton>("radSortInvalid")->isChecked());
    QCOMPARE(t.Find<QLabel>("ctlKeyHint")->text(), QString());
    QCOMPARE(Caption(t.Find<QPushButton>("btnEraseRow")), QString("Erase Sample"));
    // With no row chosen the button has neither a number in its caption nor a function;
    // eraseButtons checks the other state.
    QVERIFY(!t.Find<QPushButton>("btnEraseRow")->isEnabled());
    auto* transfer = t.Find<QPushButton>("btnTransfer");
    QCOMPARE(Caption(transfer), QString("Transfer 0 Sample(s) = 0.00 MB to Device - 0 Invalid Sample(s)"));
    QVERIFY(!transfer->isEnabled());
    QVERIFY(transfer->isVisible());
    // These widgets exist from the start and are merely hidden, so Find has to return them; the
    // loop passes the name on so that a failure tells which one is showing.
    for (const char* hidden : {"btnCancel", "ctlPacketLabel", "ctlTotalLabel", "ctlPacketProgress", "ctlTotalProgress"})
        QVERIFY2(!t.Find<QWidget>(hidden)->isVisible(), hidden);
    QCOMPARE(t.Find<QLabel>("ctlPacketLabel")->text(), QString("Paket:"));
    QCOMPARE(t.Find<QLabel>("ctlTotalLabel")->text(), QString("Total:"));
}

void SampleTransferPageTest::tooltipsOnTheIconButtonsOnly() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    const QList<std::pair<const char*, QString>> tips = {{"btnOpenFiles", "Open Wav Files"},
                                                         {"btnOpenFolder", "Open Complete Folder"},
                                                         {"btnAutoTune", "Auto Tune"},
                                                         {"btnAutoMap", "Auto Map"}};
    // Looks at widgets only. The tooltips of the list's cells and headers belong to table items,
    // so they do not add to this count.
    QStringList withTips;
    for (QWidget* w : t.Page()->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty()) withTips << w->objectName();
    // Equal counts together with the four matches below prove that no other widget on the page has
    // a tooltip. A new one elsewhere fails here even if these four are right.
    QCOMPARE(withTips.size(), tips.size());
    for (const auto& [name, tip] : tips) QCOMPARE(t.Find<QPushButton>(name)->toolTip(), tip);
}

void SampleTransferPageTest::filesThroughTheSink() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // Has the right extension but no wave header, so it gets past a check of the name and must be
    // turned away when its content is read.
    QFile junk(QString::fromStdString(t.FilePath("notes.wav")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a wave file");
    junk.close();
    t.Page()->AddFiles({t.MakeWav("Kick.wav", 88200), t.FilePath("notes.wav"), t.FilePath("missing.wav"),
                        t.MakeWav("Deep.wav", 3000, 44100, 24)});
    // The unreadable ones are skipped, the unsuitable one is added and blocks the transfer.
    QCOMPARE(t.Column(0), (QStringList{"1", "2"}));
    // Column 1 shows the file name without folder and extension; column 15 below holds the full
    // path.
    QCOMPARE(t.Column(1), (QStringList{"Kick", "Deep"}));
    QCOMPARE(t.Column(10), (QStringList{"+", "-"}));
    // The literal is split after the sign because a hex escape takes in as many hex digits as
    // follow: joined up, the 0 of "0.00" would become part of \xB1.
    QCOMPARE(t.List()->CellText(0, 4), QString::fromUtf8("\xC2\xB1" "0.00"));
    // Fine and Kn say what their sign means: what the sampler applies, positive raises.
    for (int column : {4, 5}) {
        QVERIFY(t.List()->item(0, column)->toolTip().contains("positive raises the pitch"));
        QVERIFY(t.List()->horizontalHeaderItem(column)->toolTip().contains("positive raises the pitch"));
    }
    // 88200 frames at 44100 per second last 2.00 seconds.
    QCOMPARE(t.List()->CellText(0, 11), QString("2.00"));
    QCOMPARE(t.List()->CellText(0, 15), Q(t.FilePath("Kick.wav")));
    auto* transfer = t.Find<QPushButton>("btnTransfer");
    // Count and size leave out the invalid row. The size matches 88200 frames of two bytes: 176400
    // / 1048576 = 0.168, shown as 0.17. One invalid row is enough to keep the button locked
    // although a valid sample is there.
    QCOMPARE(Caption(transfer), QString("Transfer 1 Sample(s) = 0.17 MB to Device - 1 Invalid Sample(s)"));
    QVERIFY(!transfer->isEnabled());
    // Calls the handler directly; the click on its button is covered by eraseButtons. With the "-"
    // row gone, only the valid sample remains and the button opens.
    t.Page()->OnEraseInvalid();
    QVERIFY(transfer->isEnabled());
}

// A drop is taken whole or not at all: one unsuitable entry leaves the list empty even beside a
// good wave file. The first row names b before A, so a list that sorted its drops would fail.
void SampleTransferPageTest::drops_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("two wave files in drop order") << QStringList{"b.wav", "A.WAV"} << true << QStringList{"b", "A"};
    QTest::newRow("mixed case extension") << QStringList{"c.Wav"} << true << QStringList{"c"};
    QTest::newRow("one text file refuses all") << QStringList{"a.wav", "notes.txt"} << false << QStringList{};
    QTest::newRow("a folder") << QStringList{"Samples"} << false << QStringList{};
    QTest::newRow("a wave file with a longer extension") << QStringList{"e.wav.bak"} << false << QStringList{};
}

void SampleTransferPageTest::drops() {
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    QFETCH(QStringList, added);
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // Must exist before the drop, so that the "a folder" row hands over a real directory.
    QDir(t.DirPath()).mkdir("Samples");
    QStringList paths;
    for (const QString& n : names) {
        // Writes a real wave file for names ending in wav in any case; the other names are passed
        // on as plain paths.
        if (n.endsWith("wav", Qt::CaseInsensitive)) t.MakeWav(n.toStdString());
        paths << Q(t.FilePath(n.toStdString()));
    }
    // Drop returns false for a refused enter as well as for a refused move or drop; the next line
    // then checks that nothing was added on the way.
    QCOMPARE(Drop(t.List(), paths), accepted);
    QCOMPARE(t.Column(1), added);

    // A web address is no file of this machine.
    QMimeData mime;
    // Drop turns every path into a local file address, so this case asks DroppedWavePaths
    // directly. It must return false and also leave the output list empty.
    mime.setUrls({QUrl("https://example.org/a.wav")});
    std::vector<std::string> out;
    QVERIFY(!DroppedWavePaths(&mime, out));
    QVERIFY(out.empty());
}

void SampleTransferPageTest::fileChooserRemembersItsStart() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    auto chooser = std::make_shared<CScriptedFileChooser>();
    t.Page()->SetFileChooser(chooser);
    const QString one = Q(t.MakeWav("one.wav"));
    const QString two = Q(t.MakeWav("two.wav"));
    // One answer for each click, in order; the empty list stands for a cancelled chooser.
    chooser->m_fileAnswers = {{one}, {two, one}, {}};
    auto* open = t.Find<QPushButton>("btnOpenFiles");
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(open, Qt::LeftButton); // cancelled
    // Choosing a file that is already listed adds it again, so "one" appears twice.
    QCOMPARE(t.Column(1), (QStringList{"one", "two", "one"}));
    QCOMPARE(chooser->m_filters.front(),
             QString("Wave (Microsoft) (*.wav);;Instruments (*.sfz *.SFZ *.sf2 *.SF2)"));
    // Empty at first, then the one file chosen, then the folder of several.
    QCOMPARE(chooser->m_startFolders, (QStringList{QString(), one, t.DirPath()}));
    // The cancelled third click leaves the remembered folder alone.
    QCOMPARE(t.Page()->FileIntake().m_strFolder, t.DirPath());
}

void SampleTransferPageTest::folderChooserTakesWavFilesInNameOrder() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    auto chooser = std::make_shared<CScriptedFileChooser>();
    t.Page()->SetFileChooser(chooser);
    QDir dir(t.DirPath());
    // The folders have to be there before the wave files can be written into them.
    QVERIFY(dir.mkpath("kit/sub"));
    QVERIFY(dir.mkpath("kit/empty"));
    for (const char* n : {"kit/c.wav", "kit/A.WAV", "kit/b.Wav", "kit/sub/d.wav"}) t.MakeWav(n);
    QFile text(dir.filePath("kit/readme.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    // The second answer is the same folder in a roundabout spelling, and its files are to be found
    // just as well.
    chooser->m_folderAnswers = {dir.filePath("kit"), dir.filePath("kit/sub/..")};
    QTest::mouseClick(t.Find<QPushButton>("btnOpenFolder"), Qt::LeftButton);
    // The files were written as c, A, b. The sample d is absent because subfolders are not
    // searched.
    QCOMPARE(t.Column(1), (QStringList{"A", "b", "c"}));
    QCOMPARE(t.Page()->FileIntake().m_strFolder, dir.filePath("kit"));
    QTest::mouseClick(t.Find<QPushButton>("btnOpenFolder"), Qt::LeftButton);
    QCOMPARE(chooser->m_startFolders, (QStringList{QString(), dir.filePath("kit")}));
    // The second click adds the same three files again: 3 + 3 = 6.
    QCOMPARE(t.List()->rowCount(), 6);
    // A folder without WAV files and a cancelled chooser add nothing.
    chooser->m_folderAnswers = {dir.filePath("kit/empty")};
    // This click uses up the one answer; the next finds none left and counts as cancelled.
    QTest::mouseClick(t.Find<QPushButton>("btnOpenFolder"), Qt::LeftButton);
    QTest::mouseClick(t.Find<QPushButton>("btnOpenFolder"), Qt::LeftButton);
    QCOMPARE(t.List()->rowCount(), 6);
    // A chosen folder is remembered even if it gave no files, and the cancelled click after it
    // does not change that.
    QCOMPARE(t.Page()->FileIntake().m_strFolder, dir.filePath("kit/empty"));
    // A folder that does not exist gives an empty list rather than an error.
    QVERIFY(WaveFilesInFolder(dir.filePath("kit/sub/none")).empty());
}

void SampleTransferPageTest::renumberResetAndWhiteKeys() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav"), t.MakeWav("c.wav"), t.MakeWav("d.wav")});
    QTest::mouseClick(t.Find<QPushButton>("btnRenumber"), Qt::LeftButton);
    // Start 60 and step 1 give row r the note 60 + r. The same number goes to column 13, and
    // column 3 names it, with 60 as C3.
    QCOMPARE(t.Column(2), (QStringList{"60", "61", "62", "63"}));
    QCOMPARE(t.Column(13), (QStringList{"60", "61", "62", "63"}));
    QCOMPARE(t.Column(3), (QStringList{"C3", "C#3", "D3", "D#3"}));

    auto* white = t.Find<QRadioButton>("radWhiteKeys");
    QTest::mouseClick(white, Qt::LeftButton);
    QVERIFY(white->isChecked());
    QVERIFY(!t.Find<QRadioButton>("radStep")->isChecked());
    // The step has no meaning while white keys are chosen, so both the field and its spin buttons
    // are locked; radStep unlocks the field again below.
    QVERIFY(!t.Find<CValueEdit>("editStep")->isEnabled());
    QVERIFY(!t.Find<CSpinButtonCtrl>("spinStep")->isEnabled());
    // A second click on the chosen radio keeps it chosen.
    QTest::mouseClick(white, Qt::LeftButton);
    QVERIFY(white->isChecked());
    QTest::mouseClick(t.Find<QPushButton>("btnRenumber"), Qt::LeftButton);
    // C, D, E and F: the black keys 61 and 63 are passed over, and E to F is a single semitone,
    // hence 64 and then 65.
    QCOMPARE(t.Column(2), (QStringList{"60", "62", "64", "65"}));

    QTest::mouseClick(t.Find<QRadioButton>("radStep"), Qt::LeftButton);
    QVERIFY(!white->isChecked());
    QVERIFY(t.Find<CValueEdit>("editStep")->isEnabled());

    auto* reset = t.Find<CValueEdit>("editResetNote");
    // Selecting the old text first makes the typed digits replace the 60 instead of joining it.
    reset->selectAll();
    QTest::keyClicks(reset, "36");
    // The caption follows the typing, without Enter or a change of focus. 36 is 60 less two
    // octaves of 12, so C3 becomes C1.
    QCOMPARE(Caption(t.Find<QPushButton>("btnResetAll")), QString("Reset All - Initial Note: C1"));
    QTest::mouseClick(t.Find<QPushButton>("btnResetAll"), Qt::LeftButton);
    QCOMPARE(t.Column(2), (QStringList{"36", "36", "36", "36"}));
    QCOMPARE(t.Column(14), (QStringList{"36", "36", "36", "36"}));
}

void SampleTransferPageTest::noteFieldsAreValidatedAndStepped() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    auto* start = t.Find<CValueEdit>("editStartNote");
    start->selectAll();
    // The letter leaves no trace, and the remaining 200 is above the highest note, so the field
    // ends at 127. That is 67 semitones above C3: five octaves and seven semitones, G8.
    QTest::keyClicks(start, "2a00");
    QCOMPARE(start->text(), QString("127"));
    QCOMPARE(Caption(t.Find<QPushButton>("btnRenumber")), QString("Renumber - Start Note: G8"));
    auto* spin = t.Find<CSpinButtonCtrl>("spinStartNote");
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    // At the upper limit the up button stays at 127 and does not wrap round to 0.
    QCOMPARE(start->text(), QString("127"));
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    QCOMPARE(start->text(), QString("126"));
    QCOMPARE(Caption(t.Find<QPushButton>("btnRenumber")), QString("Renumber - Start Note: F#8"));

    auto* step = t.Find<CValueEdit>("editStep");
    step->selectAll();
    // Emptying the field brings back 1, the lowest step, so there is never an empty or zero step
    // to renumber with.
    QTest::keyClick(step, Qt::Key_Delete);
    QCOMPARE(step->text(), QString("1"));
    QTest::mouseClick(t.Find<CSpinButtonCtrl>("spinStep")->DownButton(), Qt::LeftButton);
    QCOMPARE(step->text(), QString("1"));
    // Text set by the program is limited like typed text; 24 is the largest step.
    step->setText("99");
    QCOMPARE(step->text(), QString("24"));
}

void SampleTransferPageTest::sortCaptionsAndOrder() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("b.wav"), t.MakeWav("A.wav"), t.MakeWav("Deep.wav", 3000, 44100, 24),
                        t.MakeWav("a.wav")});
    struct Case {
        const char* radio;
        QString caption;
        QStringList order;
    };
    // The cases build on each other, as each sorts the list the one before left, so their order
    // matters. By name, capitals come before small letters. Invalid first puts Deep in front and
    // turns the valid rows A, a, b round to b, a, A. New samples all have root 0, so the root sort
    // finds only ties and changes nothing.
    const Case cases[] = {
        {"radSortName", "Sort Samples:\nby Name", {"A", "Deep", "a", "b"}},
        {"radSortInvalid", "Sort Samples:\nInvalid first", {"Deep", "b", "a", "A"}},
        {"radSortRoot", "Sort Samples:\nby Root Note", {"Deep", "b", "a", "A"}},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(t.Find<QRadioButton>(c.radio), Qt::LeftButton);
        QCOMPARE(Caption(t.Find<QPushButton>("btnSort")), c.caption);
        int checked = 0;
        // Each checked radio adds 1, so a sum of 1 proves that choosing one released the others.
        for (const char* r : {"radSortName", "radSortRoot", "radSortInvalid"}) checked += t.Find<QRadioButton>(r)->isChecked();
        QCOMPARE(checked, 1);
        QTest::mouseClick(t.Find<QPushButton>("btnSort"), Qt::LeftButton);
        QCOMPARE(t.Column(1), c.order);
        // Column 0 is the position in the list, not a number that travels with the sample, so it
        // reads 1 to 4 after each sort.
        QCOMPARE(t.Column(0), (QStringList{"1", "2", "3", "4"}));
    }
}

void SampleTransferPageTest::eraseButtons() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav"), t.MakeWav("Deep.wav", 3000, 44100, 24),
                        t.MakeWav("c.wav")});
    CSampleListCtrl* list = t.List();
    // visualItemRect gives viewport coordinates, so the click goes to the viewport. Row index 1 is
    // the second row, which the caption counts from one as "Erase Nr: 2".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1, 1)).center());
    auto* eraseRow = t.Find<QPushButton>("btnEraseRow");
    QCOMPARE(Caption(eraseRow), QString("Erase Nr: 2"));
    QTest::mouseClick(eraseRow, Qt::LeftButton);
    QCOMPARE(t.Column(1), (QStringList{"a", "Deep", "c"}));
    // Erasing by button leaves no row chosen, so a second click cannot take the next sample. The
    // Delete key differs: the keyboard test expects the following row to be chosen.
    QCOMPARE(Caption(eraseRow), QString("Erase Sample"));
    QVERIFY(!eraseRow->isEnabled());

    QTest::mouseClick(t.Find<QPushButton>("btnEraseInvalid"), Qt::LeftButton);
    QCOMPARE(t.Column(1), (QStringList{"a", "c"}));
    QCOMPARE(t.Column(0), (QStringList{"1", "2"}));
    QTest::mouseClick(t.Find<QPushButton>("btnEraseAll"), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 0);
    // Erasing empties the list only: a.wav is still on disk, can be added again, and is numbered
    // from 1.
    t.Page()->AddFiles({t.FilePath("a.wav")});
    QCOMPARE(t.Column(0), (QStringList{"1"}));
}

void SampleTransferPageTest::autoMapSetsRanges() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav"), t.MakeWav("c.wav")});
    // Roots 64, 48, 60 by hand, then the map.
    const char* roots[] = {"64", "48", "60"};
    for (int r = 0; r < 3; ++r) {
        CellUpdate results[4];
        // Column 2 is the root note, set through the page's own edit handler; the updates it hands
        // back are not looked at here.
        t.Page()->OnCellEdited(r, 2, roots[r], results);
    }
    QTest::mouseClick(t.Find<QPushButton>("btnAutoMap"), Qt::LeftButton);
    QCOMPARE(t.Column(1), (QStringList{"b", "c", "a"}));
    // Rows are put in root order 48, 60, 64 and split halfway: (48 + 60) / 2 = 54 and (60 + 64) /
    // 2 = 62 start the next range, and the one before ends a note lower. The outer ranges reach to
    // 0 and 127, so every note is covered once.
    QCOMPARE(t.Column(13), (QStringList{"0", "54", "62"}));
    QCOMPARE(t.Column(14), (QStringList{"53", "61", "127"}));
}

void SampleTransferPageTest::autoTuneDialogCountsAndRuns() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a440.wav", 44100, 44100, 16, 440.0), t.MakeWav("Deep.wav", 3000, 44100, 24),
                        t.MakeWav("c262.wav", 44100, 44100, 16, 261.63)});
    QTest::mouseClick(t.Find<QPushButton>("btnAutoTune"), Qt::LeftButton);
    // The click returns while the dialog is open, so it must not be run in a blocking loop;
    // otherwise the test would never get here.
    auto* dialog = t.Page()->findChild<CAutoTuneDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Auto - Tune all Samples"));
    // The 24-bit file is invalid and is left out of the count.
    QCOMPARE(dialog->TuneAllButton()->text(), QString("Auto - Detect the Pitch of 2 valid Sample(s)"));
    auto* warning = dialog->findChild<QLabel*>("ctlWarning");
    // Compared letter for letter, so the spelling here has to match the label's.
    QCOMPARE(warning->text(), QString("Warnig: Pitch dectecion works only for monophonic material !"));
    QVERIFY(warning->isVisible());
    auto* bar = dialog->findChild<QProgressBar*>("ctlProgress");
    QVERIFY(!bar->isVisible());
    QTest::mouseClick(dialog->TuneAllButton(), Qt::LeftButton);
    // Tuning runs on through the event loop, which this macro keeps going while it waits. The
    // search comes first because the dialog may already be deleted: its pointer is used only while
    // the page still has such a child.
    QTRY_VERIFY(t.Page()->findChild<CAutoTuneDialog*>() == nullptr || !dialog->isVisible());
    // 440 Hz is note 69, A3 when 60 is C3, and 261.63 Hz is 60. The invalid sample is passed over
    // and keeps root 0, five octaves below C3 and so C-2.
    QCOMPARE(t.Column(3), (QStringList{"A3", "C-2", "C3"}));
    QCOMPARE(t.Column(2), (QStringList{"69", "0", "60"}));
    QCOMPARE(t.Column(10), (QStringList{"+", "-", "+"}));
}

void SampleTransferPageTest::autoTuneDialogCancelledChangesNothing() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a440.wav", 44100, 44100, 16, 440.0)});
    QTest::mouseClick(t.Find<QPushButton>("btnAutoTune"), Qt::LeftButton);
    auto* dialog = t.Page()->findChild<CAutoTuneDialog*>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    // Waits for the dialog to be gone from the page, not just hidden; the root is then still the 0
    // of a newly added file.
    QTRY_VERIFY(t.Page()->findChild<CAutoTuneDialog*>() == nullptr);
    QCOMPARE(t.Column(2), (QStringList{"0"}));
}

QTEST_MAIN(SampleTransferPageTest)
#include "sampletransfer_page_test.moc"
