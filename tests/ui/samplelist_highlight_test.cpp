// The F keys of the sample list act on the row the user sees highlighted, and the list shows what the
// sampler will get: plain names and doubtful loops.
#include <QTest>

#include "SampleTransferTestApp.h"
#include "WavWriter.h"

namespace {

// visualItemRect answers in viewport coordinates, so the click goes to the viewport, not to the
// list widget. The cell's item must already exist.
void ClickCell(CSampleListCtrl* list, int row, int column) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(row, column)).center());
}

// keyClick sends to the widget it is given, whatever has the focus, so an open editor has to be
// picked by hand; otherwise Escape or Return would bypass it.
void Key(CSampleListCtrl* list, int key) {
    QWidget* target = list->IsEditing() ? static_cast<QWidget*>(list->Editor()) : static_cast<QWidget*>(list);
    QTest::keyClick(target, Qt::Key(key));
}

} // namespace

class SampleListHighlightTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row, each time with a new application.
    void fKeysFollowTheHighlightAfterAnEdit_data();
    void fKeysFollowTheHighlightAfterAnEdit();
    void typedNameBecomesWhatTheSamplerGets();
    void doubtfulLoopIsMarkedWithATip();
};

void SampleListHighlightTest::fKeysFollowTheHighlightAfterAnEdit_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("F2 plays") << int(Qt::Key_F2);
    QTest::newRow("F3 erases") << int(Qt::Key_F3);
    QTest::newRow("F4 tunes") << int(Qt::Key_F4);
}

void SampleListHighlightTest::fKeysFollowTheHighlightAfterAnEdit() {
    QFETCH(int, key);
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // Only the first file is made with 880 Hz, so a tuned first row can be told from the others.
    std::vector<std::string> paths{t.MakeWav("a.wav", 44100, 44100, 16, 880.0)};
    for (const char* name : {"b", "c", "d"})
        paths.push_back(t.MakeWav(std::string(name) + ".wav"));
    t.Page()->AddFiles(paths);
    CSampleListCtrl* list = t.List();
    // An edit on the last row, Escape, then Up three times: the first row is highlighted.
    ClickCell(list, 3, 1);
    Key(list, Qt::Key_Escape);
    // With the editor still open, Key would send the Up presses to it and the highlight would stay
    // on row 3.
    QVERIFY(!list->IsEditing());
    for (int i = 0; i < 3; ++i)
        Key(list, Qt::Key_Up);
    QCOMPARE(list->currentRow(), 0);
    Key(list, key);
    if (key == Qt::Key_F2) {
        QCOMPARE(t.m_player->m_played.size(), size_t(1));
        QCOMPARE(QString::fromStdString(t.m_player->m_played.back()), QString::fromStdString(paths[0]));
    } else if (key == Qt::Key_F3) {
        // Erasing the row edited last would leave a, b, c instead.
        QCOMPARE(t.Column(1), (QStringList{"b", "c", "d"}));
    } else {
        // 880 Hz is one octave above A 440, note 69, hence 69 + 12 = 81. The 0 in row 3 shows that
        // the row edited earlier was not tuned.
        QCOMPARE(list->CellText(0, 2), QString("81"));
        QCOMPARE(list->CellText(3, 2), QString("0"));
    }
}

void SampleListHighlightTest::typedNameBecomesWhatTheSamplerGets() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav")});
    CSampleListCtrl* list = t.List();
    ClickCell(list, 0, 1);
    list->Editor()->setText(QString::fromUtf8("Stra\u00dfe \u00e9t\u00e9 \u20ac\u00fc\u00fc\u00fc\u00fc"));
    Key(list, Qt::Key_Return);
    QCOMPARE(list->CellText(0, 1), QString("Strasse ete EURu"));
    QCOMPARE(QString::fromStdString(t.Page()->SampleList().m_sampleList.front().m_strName),
             QString("Strasse ete EURu"));
}

void SampleListHighlightTest::doubtfulLoopIsMarkedWithATip() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(std::vector<int16_t>(300, 1));
    layout.withSmpl = true;
    layout.loopCount = 1;
    // The start lies after the end, 400 against 200, and also beyond the 300 sample words; the tip
    // is expected to open with the order of the two.
    layout.loopStart = 400;
    layout.loopEnd = 200;
    const std::string path = t.FilePath("backwards.wav");
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    t.Page()->AddFiles({path});
    CSampleListCtrl* list = t.List();
    QCOMPARE(list->CellText(0, 9), QString("0?"));
    QVERIFY(list->item(0, 9)->toolTip().startsWith("The loop 400 to 200 starts after its end"));
}

QTEST_MAIN(SampleListHighlightTest)
#include "samplelist_highlight_test.moc"
