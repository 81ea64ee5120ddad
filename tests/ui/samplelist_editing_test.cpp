// The sample list of the Sample Transfer page: columns, hints, clicks and the in-place editor's keys.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "SampleTransferTestApp.h"

namespace {

// Sends real clicks and key presses to the sample list and checks three things that must agree:
// the cell texts, the in-place editor and the entries in m_sampleList. Tests fill the page with
// generated WAV files through Fill() or AddFiles(), open the editor with ClickCell(), which aims
// at the middle of a cell in viewport coordinates, and go on with Key(). A key can commit the
// text, move the editor or rebuild the rows, so positions are read again after each one. Rows and
// columns count from 0 here, while the "Nr." column and the erase button count from 1.
void ClickCell(CSampleListCtrl* list, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    const QRect rect = list->visualItemRect(list->item(row, column));
    QTest::mouseClick(list->viewport(), button, Qt::NoModifier, rect.center());
}

// keyClick delivers to the widget it is given, whatever has the focus. The target is therefore
// chosen as for a real user: the editor while it is open, otherwise the list.
void Key(CSampleListCtrl* list, int key) {
    QWidget* target = list->IsEditing() ? static_cast<QWidget*>(list->Editor()) : static_cast<QWidget*>(list);
    QTest::keyClick(target, Qt::Key(key));
}

// A page with `names` added as valid mono files (and `invalid` 24-bit ones after them).
void Fill(SampleTransferTestApp& t, const QStringList& names, const QStringList& invalid = {}) {
    // All files go to the page in one AddFiles() call, valid ones first, so row numbers follow the
    // order of the arguments. The list shows the file name without ".wav", so `names` is also what
    // column 1 will read.
    std::vector<std::string> paths;
    for (const QString& n : names) paths.push_back(t.MakeWav(n.toStdString() + ".wav"));
    for (const QString& n : invalid) paths.push_back(t.MakeWav(n.toStdString() + ".wav", 3000, 44100, 24));
    t.Page()->AddFiles(paths);
}

} // namespace

class SampleListEditingTest : public QObject {
    Q_OBJECT
private slots:
    void columnsAndHints();
    void clicksOnNrAreIgnored();
    void clickOnNameOpensEditorOnTheCell();
    void rootKeyIsClampedAndEditingMovesDown();
    void tabTogglesNameAndRootEscapeCommits();
    void anEmptyNameFallsBackToTheFileName();
    void anInvalidEntrySaysWhy();
    void clickElsewhereCommitsAndMoves();
    void upAndDownKeepTheColumn_data();
    void upAndDownKeepTheColumn();
    void f3ErasesTheLastRowAndGoesOn();
    void f3WithoutChosenRowDoesNothing();
    void f4OnInvalidRowChangesNothing();
    void f4TunesTheCurrentRow();
    void f2PlaysAndStops();
};

void SampleListEditingTest::columnsAndHints() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    CSampleListCtrl* list = t.List();
    const QStringList headers{"Nr.", "Name", "Ro", "Key", "Fine", "Kn", "kHz", "C", "Bit", "L", "V", "Sec",
                              "kByte", "Lo", "Hi", "Path"};
    // Widths before scaling; ScaledWidth() may enlarge them for the display but never shrink them.
    // The 500 of the path is not compared, because that column stretches.
    const QList<int> widths{30, 100, 30, 40, 45, 30, 35, 20, 25, 20, 20, 35, 45, 30, 30, 500};
    QCOMPARE(list->columnCount(), 16);
    for (int c = 0; c < 16; ++c) {
        QCOMPARE(list->horizontalHeaderItem(c)->text(), headers[c]);
        // The alignment may carry a vertical flag as well, so only the left bit is tested.
        QVERIFY(list->horizontalHeaderItem(c)->textAlignment() & Qt::AlignLeft);
        if (c == 15) break;
        QCOMPARE(list->columnWidth(c), list->ScaledWidth(widths[c]));
        QVERIFY(list->ScaledWidth(widths[c]) >= widths[c]);
        QCOMPARE(list->horizontalHeader()->sectionResizeMode(c), QHeaderView::Fixed);
    }
    // The path takes the rest of the width instead of scrolling sideways, cut in the middle.
    QCOMPARE(list->horizontalHeader()->sectionResizeMode(15), QHeaderView::Stretch);
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    QVERIFY(list->showGrid());
    QVERIFY(!list->horizontalHeader()->sectionsClickable());

    // The hints stay until the first refresh, and never come back.
    QVERIFY(!list->m_bHideHints);
    Fill(t, {"a"});
    QVERIFY(list->m_bHideHints);
    t.Page()->OnEraseAll();
    QCOMPARE(list->rowCount(), 0);
    // An empty list alone does not bring the hints back: the flag stays set after everything was
    // erased.
    QVERIFY(list->m_bHideHints);
}

void SampleListEditingTest::clicksOnNrAreIgnored() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b"});
    CSampleListCtrl* list = t.List();
    // Column 0 has to ignore both buttons: no selection, no editor, and no row chosen for erasing.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        ClickCell(list, 1, 0, button);
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(!list->IsEditing());
        QVERIFY(!t.Find<QPushButton>("btnEraseRow")->isEnabled());
    }
}

void SampleListEditingTest::clickOnNameOpensEditorOnTheCell() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"Kick", "Snare"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 1, 1);
    QVERIFY(list->IsEditing());
    QCOMPARE(list->m_nEditItem, 1);
    QCOMPARE(list->m_nEditSubItem, 1);
    CInPlaceEdit* editor = list->Editor();
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QString("Snare"));
    // The whole text is selected when the editor opens, so typing replaces it. The tests rely on
    // this whenever they type without clearing the cell first.
    QCOMPARE(editor->selectedText(), QString("Snare"));
    // Only the middle of the editor has to lie in the cell, which leaves room for small
    // differences in frame and size.
    QVERIFY(list->visualItemRect(list->item(1, 1)).contains(editor->geometry().center()));
    QCOMPARE(list->selectedItems().front()->row(), 1);
    // Choosing the row makes it the one to erase.
    QCOMPARE(Caption(t.Find<QPushButton>("btnEraseRow")), QString("Erase Nr: 2"));
    QVERIFY(t.Find<QPushButton>("btnEraseRow")->isEnabled());
    QCOMPARE(t.Find<QLabel>("ctlKeyHint")->text(), QString("F2 = Play/Stop\tF3 = Erase\nF4 = AutoTune"));

    // Names hold at most 16 characters.
    QTest::keyClicks(editor, "ABCDEFGHIJKLMNOPQRS");
    // Nineteen letters were typed over the selected "Snare"; A to P are kept and the last three
    // are dropped.
    QCOMPARE(editor->text(), QString("ABCDEFGHIJKLMNOP"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(list->CellText(1, 1), QString("ABCDEFGHIJKLMNOP"));
    // Return must reach the entry as well as the visible cell.
    QCOMPARE(QString::fromStdString(t.Page()->SampleList().m_sampleList.back().m_strName), QString("ABCDEFGHIJKLMNOP"));
}

void SampleListEditingTest::rootKeyIsClampedAndEditingMovesDown() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 0, 2);
    CInPlaceEdit* editor = list->Editor();
    QCOMPARE(editor->maxLength(), 3);
    // The editor of the root key takes digits only: "x" and "-" are dropped without using up one
    // of the three places, which leaves "999".
    QTest::keyClicks(editor, "9x9-9");
    QCOMPARE(editor->text(), QString("999"));
    QTest::keyClick(editor, Qt::Key_Return);

    // The range is enforced on commit, not while typing: 999 becomes 127.
    QCOMPARE(list->CellText(0, 2), QString("127"));
    // Key names count twelve keys to an octave, with key 0 in octave -2: 127 = 10 * 12 + 7 gives G
    // and 10 - 2 = 8. By the same rule 64 is E3 further down.
    QCOMPARE(list->CellText(0, 3), QString("G8"));
    // The low and high key follow the typed root, in the cells as in the entry.
    QCOMPARE(list->CellText(0, 13), QString("127"));
    QCOMPARE(list->CellText(0, 14), QString("127"));
    const SampleEntry& first = t.Page()->SampleList().m_sampleList.front();
    QCOMPARE(int(first.m_nRootKey), 127);
    QCOMPARE(int(first.m_nLowKey), 127);
    QCOMPARE(int(first.m_nHighKey), 127);
    // Editing goes on in the same column of the next row.
    QVERIFY(list->IsEditing());
    QCOMPARE(list->m_nEditItem, 1);
    QCOMPARE(list->m_nEditSubItem, 2);

    // On the last row Enter takes the value and opens nothing new.
    QTest::keyClicks(list->Editor(), "064");
    QTest::keyClick(list->Editor(), Qt::Key_Enter);
    // The text is taken as a number, so the leading zero of "064" disappears.
    QCOMPARE(list->CellText(1, 2), QString("64"));
    QCOMPARE(list->CellText(1, 3), QString("E3"));
    QVERIFY(!list->IsEditing());
    QVERIFY(!list->Editor()->isVisible());
}

// Tab commits and switches between name and root key within the same row, whereas Enter and Escape
// commit and go down a row in the same column.
void SampleListEditingTest::tabTogglesNameAndRootEscapeCommits() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 0, 1);
    QTest::keyClicks(list->Editor(), "Kick");
    QTest::keyClick(list->Editor(), Qt::Key_Tab);
    QCOMPARE(list->CellText(0, 1), QString("Kick"));
    QCOMPARE(list->m_nEditItem, 0);
    QCOMPARE(list->m_nEditSubItem, 2);
    // The editor must show the text of the cell it moved to, not what was typed in the previous
    // one.
    QCOMPARE(list->Editor()->text(), list->CellText(0, 2));
    QTest::keyClick(list->Editor(), Qt::Key_Tab);
    QCOMPARE(list->m_nEditSubItem, 1);
    QCOMPARE(list->Editor()->text(), QString("Kick"));

    // Escape does not cancel: it commits and moves down like Enter.
    QTest::keyClicks(list->Editor(), "Bass");
    QTest::keyClick(list->Editor(), Qt::Key_Escape);
    QCOMPARE(list->CellText(0, 1), QString("Bass"));
    QCOMPARE(QString::fromStdString(t.Page()->SampleList().m_sampleList.front().m_strName), QString("Bass"));
    QCOMPARE(list->m_nEditItem, 1);
    QCOMPARE(list->m_nEditSubItem, 1);
    // Escape is used up by the editor and must not close the window.
    QVERIFY(t.Window()->isVisible());
}

// Delete in the Name editor (one click opens it with the text selected), then Escape (which commits): the
// sample is not sent nameless, it takes its file's name again, and the status line says so.
void SampleListEditingTest::anEmptyNameFallsBackToTheFileName() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"piano_C3", "b"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 0, 1);
    QTest::keyClicks(list->Editor(), "Grand");
    QTest::keyClick(list->Editor(), Qt::Key_Escape);
    QCOMPARE(list->CellText(0, 1), QString("Grand"));
    ClickCell(list, 0, 1);
    QTest::keyClick(list->Editor(), Qt::Key_Delete);
    QCOMPARE(list->Editor()->text(), QString());
    QTest::keyClick(list->Editor(), Qt::Key_Escape);
    QCOMPARE(list->CellText(0, 1), QString("piano_C3"));
    QCOMPARE(QString::fromStdString(t.Page()->SampleList().m_sampleList.front().m_strName),
             QString("piano_C3"));
    QCOMPARE(t.Page()->Status(), QString("Nr. 1 needs a name: it is named piano_C3 after its file"));
}

// Why the sampler cannot take an entry: the V cell's tooltip, and the status line on intake and on a click.
void SampleListEditingTest::anInvalidEntrySaysWhy() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a"}, {"deep"});
    QVERIFY2(t.Page()->Status().contains("1 cannot go to the sampler (deep.wav: 24 bits (16 needed))"),
             qPrintable(t.Page()->Status()));
    CSampleListCtrl* list = t.List();
    QCOMPARE(list->item(1, 10)->toolTip(), QString("Not sent: 24 bits (16 needed)."));
    QCOMPARE(list->item(0, 10)->toolTip(), QString());
    ClickCell(list, 1, 3);
    QCOMPARE(t.Page()->Status(), QString("Nr. 2 cannot go to the sampler: 24 bits (16 needed)"));
}

void SampleListEditingTest::clickElsewhereCommitsAndMoves() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 0, 1);
    QTest::keyClicks(list->Editor(), "Kick");
    // The first edit has to be stored before the editor moves, or "Kick" would be lost or land in
    // the newly clicked cell.
    ClickCell(list, 1, 2);
    QCOMPARE(list->CellText(0, 1), QString("Kick"));
    QCOMPARE(list->m_nEditItem, 1);
    QCOMPARE(list->m_nEditSubItem, 2);
    // A click on a button of the page takes the edit as well.
    QTest::keyClicks(list->Editor(), "72");
    QTest::mouseClick(t.Find<QPushButton>("btnSort"), Qt::LeftButton);
    QVERIFY(!list->IsEditing());
    // Read from the entry itself, which shows that the click on the button did not throw away the
    // typed 72.
    QCOMPARE(int(t.Page()->SampleList().m_sampleList.back().m_nRootKey), 72);
}

void SampleListEditingTest::upAndDownKeepTheColumn_data() {
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rowAfter");
    QTest::newRow("down from the first row") << 0 << 2 << int(Qt::Key_Down) << 1;
    QTest::newRow("up from the last row") << 2 << 1 << int(Qt::Key_Up) << 1;
    // There is no row above, so the editor stays open on the same cell.
    QTest::newRow("up on the first row") << 0 << 1 << int(Qt::Key_Up) << 0;
}

void SampleListEditingTest::upAndDownKeepTheColumn() {
    QFETCH(int, startRow);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, rowAfter);
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b", "c"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, startRow, column);
    // The key goes to the open editor, which has to pass it on as a change of row.
    Key(list, key);
    QVERIFY(list->IsEditing());
    QCOMPARE(list->m_nEditItem, rowAfter);
    QCOMPARE(list->m_nEditSubItem, column);
    QCOMPARE(list->Editor()->text(), list->CellText(rowAfter, column));
}

void SampleListEditingTest::f3ErasesTheLastRowAndGoesOn() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b", "c"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 2, 2);
    Key(list, Qt::Key_F3);
    // Erasing must remove the row from the list and from the entries behind it.
    QCOMPARE(t.Column(1), (QStringList{"a", "b"}));
    QCOMPARE(t.Page()->SampleList().m_sampleList.size(), size_t(2));
    QVERIFY(list->IsEditing());
    // Row 2 no longer exists after the erase, so the editor falls back to the new last row, 1, and
    // keeps its column.
    QCOMPARE(list->m_nEditItem, 1);
    QCOMPARE(list->m_nEditSubItem, 2);

    // F3 in the middle keeps the row index: the next entry moves up under the editor.
    ClickCell(list, 0, 1);
    Key(list, Qt::Key_F3);
    QCOMPARE(t.Column(1), (QStringList{"b"}));
    // The remaining row is numbered afresh: "b" was Nr. 2 and is now 1.
    QCOMPARE(t.Column(0), (QStringList{"1"}));
    QCOMPARE(list->m_nEditItem, 0);
    QCOMPARE(list->Editor()->text(), QString("b"));
}

void SampleListEditingTest::f3WithoutChosenRowDoesNothing() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b"});
    // Focus alone chooses no row, so F3 has nothing to erase.
    t.List()->setFocus();
    QTest::keyClick(t.List(), Qt::Key_F3);
    QCOMPARE(t.Column(1), (QStringList{"a", "b"}));
    QVERIFY(!t.List()->IsEditing());
}

void SampleListEditingTest::f4OnInvalidRowChangesNothing() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a"}, {"deep"});
    CSampleListCtrl* list = t.List();
    // Column 10 is "V"; the "-" marks the 24-bit file as not valid.
    QCOMPARE(list->CellText(1, 10), QString("-"));
    // Copies all sixteen cells before the click, so a change made by opening the editor would show
    // up as well as one made by F4.
    const QStringList before = [&] {
        QStringList cells;
        for (int c = 0; c < 16; ++c) cells << list->CellText(1, c);
        return cells;
    }();
    ClickCell(list, 1, 2);
    Key(list, Qt::Key_F4);
    for (int c = 0; c < 16; ++c) QCOMPARE(list->CellText(1, c), before[c]);
    // The rows were rebuilt and the same cell is open again.
    QVERIFY(list->IsEditing());
    QCOMPARE(list->m_nEditItem, 1);
    QCOMPARE(list->m_nEditSubItem, 2);
    QCOMPARE(list->Editor()->text(), before[2]);
}

void SampleListEditingTest::f4TunesTheCurrentRow() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // A tone of 440 Hz is MIDI key 69, which this list names A3: 69 = 5 * 12 + 9, and 5 - 2 = 3.
    t.Page()->AddFiles({t.MakeWav("a440.wav", 44100, 44100, 16, 440.0), t.MakeWav("b.wav")});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 0, 2);
    // Leaves an uncommitted value in the editor, so that F4 has something to override.
    QTest::keyClicks(list->Editor(), "12");
    Key(list, Qt::Key_F4);
    // The detected pitch wins over what was typed before F4, and the editor shows it.
    QCOMPARE(list->CellText(0, 2), QString("69"));
    QCOMPARE(list->CellText(0, 3), QString("A3"));
    QCOMPARE(list->Editor()->text(), QString("69"));
    // F4 works on the row being edited only; the other one keeps its root key of 0.
    QCOMPARE(list->CellText(1, 2), QString("0"));
}

void SampleListEditingTest::f2PlaysAndStops() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    Fill(t, {"a", "b"});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 1, 1);
    Key(list, Qt::Key_F2);
    QCOMPARE(t.m_player->m_played.size(), size_t(1));
    // The file played is that of the row with the editor, not the first in the list.
    QCOMPARE(QString::fromStdString(t.m_player->m_played.back()), QString::fromStdString(t.FilePath("b.wav")));
    QVERIFY(list->IsEditing());
    Key(list, Qt::Key_F2);
    QVERIFY(!t.m_player->m_playing);
    // The second F2 stopped the player instead of starting the file again, so the count is still
    // 1.
    QCOMPARE(t.m_player->m_played.size(), size_t(1));
}

QTEST_MAIN(SampleListEditingTest)
#include "samplelist_editing_test.moc"
