// The keymap and the waveform under the sample list, the keyboard rules of the page and its status line.
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include "SampleTransferTestApp.h"
#include "ui/dialogs/CAutoTuneDialog.h"
#include "ui/pages/transfer/CKeymapView.h"
#include "ui/pages/transfer/CWaveformView.h"
#include "ui/widgets/CValueEdit.h"

namespace {

std::vector<std::string> MakeFiles(SampleTransferTestApp& t, int count) {
    std::vector<std::string> paths;
    paths.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        paths.push_back(t.MakeWav(std::string("w").append(std::to_string(i + 1)) + ".wav"));
    return paths;
}

// A stereo file of `frames` frames; with loopEnd > 0 a forward loop from loopStart to loopEnd.
std::string MakeLooped(SampleTransferTestApp& t, const std::string& name, uint32_t frames, uint32_t loopStart,
                       uint32_t loopEnd) {
    kestrova::test::WavLayout layout;
    layout.channels = 2;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(300.0, 44100, frames, 2));
    if (loopEnd > 0) {
        layout.withSmpl = true;
        layout.unityNote = 60;
        layout.loopCount = 1;
        layout.loopStart = loopStart;
        layout.loopEnd = loopEnd;
    }
    std::string path = t.FilePath(name);
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    return path;
}

void Settle() {
    // The pictures follow the list on the next turn of the loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class SampleTransferPicturesTest : public QObject {
    Q_OBJECT
  private slots:
    void autoMapBarsCoverTheKeyboard();
    void overlappingRangesAreStacked();
    void clickingABarSelectsItsRow();
    void keymapFollowsEditsAndErasing();
    void waveformShowsTheLoopAtItsFrames();
    void unloopedSampleShowsItsZeroTail();
    void playheadMovesWhileF2Plays();
    void enterOrTypingStartsACellEdit();
    void noteFieldsStepWithUpAndDown();
    void tabFollowsTheVisualOrder();
    void statusLineNamesUnreadableFilesAndRefusedDrops();
    void statusLineCountsWhatAutoTuneLeftAlone();
};

void SampleTransferPicturesTest::autoMapBarsCoverTheKeyboard() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles(MakeFiles(t, 8));
    // Roots 40, 45, ... 75, then Auto Map lays the ranges out between them.
    t.Find<CValueEdit>("editStartNote")->setText("40");
    t.Find<CValueEdit>("editStep")->setText("5");
    QTest::mouseClick(t.Find<QPushButton>("btnRenumber"), Qt::LeftButton);
    QTest::mouseClick(t.Find<QPushButton>("btnAutoMap"), Qt::LeftButton);
    Settle();

    CKeymapView* keymap = t.Page()->Keymap();
    const KeymapLayout& layout = keymap->Layout();
    QCOMPARE(int(layout.bars.size()), 8);
    QVERIFY(layout.Gaps().empty());
    QCOMPARE(layout.lanes, 1);
    // Drawn side by side from the first key's left edge to the last key's right edge, without gaps.
    std::vector<QRectF> rects;
    for (const KeymapBar& bar : layout.bars) {
        rects.push_back(keymap->BarRect(bar.row));
        // The bar shows the range the list shows.
        QCOMPARE(bar.low, t.List()->CellText(bar.row, 13).toInt());
        QCOMPARE(bar.high, t.List()->CellText(bar.row, 14).toInt());
    }
    std::sort(rects.begin(), rects.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    const QRectF keys = keymap->KeysRect();
    QCOMPARE(rects.front().left(), keys.left());
    QVERIFY(qAbs(rects.back().right() - keys.right()) < 0.5);
    for (size_t i = 1; i < rects.size(); ++i)
        QVERIFY(qAbs(rects[i].left() - rects[i - 1].right()) < 0.5);
}

void SampleTransferPicturesTest::overlappingRangesAreStacked() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles(MakeFiles(t, 3));
    const int ranges[3][3] = {{30, 50, 36}, {40, 60, 48}, {70, 80, 72}}; // low, high, root
    int i = 0;
    for (SampleEntry& e : t.Page()->SampleList().m_sampleList) {
        e.m_nLowKey = uint16_t(ranges[i][0]);
        e.m_nHighKey = uint16_t(ranges[i][1]);
        e.m_nRootKey = uint16_t(ranges[i][2]);
        ++i;
    }
    t.Page()->SampleList().RebuildRows();
    Settle();
    CKeymapView* keymap = t.Page()->Keymap();
    const QRectF a = keymap->BarRect(0), b = keymap->BarRect(1), c = keymap->BarRect(2);
    // None hides another: the two overlapping ones on different lanes, the third beside them.
    QVERIFY(!a.intersects(b));
    QVERIFY(!a.intersects(c) && !b.intersects(c));
    QVERIFY(a.top() != b.top());
    QCOMPARE(a.top(), c.top());
    QCOMPARE(keymap->ToolTipForRow(1), QString("2 w2: E1 to C3, root C2"));
}

void SampleTransferPicturesTest::clickingABarSelectsItsRow() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles(MakeFiles(t, 8));
    QTest::mouseClick(t.Find<QPushButton>("btnRenumber"), Qt::LeftButton);
    QTest::mouseClick(t.Find<QPushButton>("btnAutoMap"), Qt::LeftButton);
    Settle();
    CKeymapView* keymap = t.Page()->Keymap();
    QTest::mouseClick(keymap, Qt::LeftButton, Qt::NoModifier, keymap->BarRect(5).center().toPoint());
    QCOMPARE(t.List()->currentRow(), 5);
    QCOMPARE(t.List()->selectedItems().front()->row(), 5);
    QCOMPARE(keymap->SelectedRow(), 5);
    QCOMPARE(Caption(t.Find<QPushButton>("btnEraseRow")), QString("Erase Nr: 6"));
    QCOMPARE(t.Page()->Waveform()->Sample().path, QString::fromStdString(t.FilePath("w6.wav")));

    // A row chosen in the list highlights its bar.
    QTest::mouseClick(t.List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      t.List()->visualItemRect(t.List()->item(2, 3)).center());
    QCOMPARE(keymap->SelectedRow(), 2);
    // A click beside every bar changes nothing.
    QTest::mouseClick(keymap, Qt::LeftButton, Qt::NoModifier,
                      QPoint(keymap->width() / 2, keymap->height() - 2));
    QCOMPARE(t.List()->currentRow(), 2);
}

void SampleTransferPicturesTest::keymapFollowsEditsAndErasing() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles(MakeFiles(t, 3));
    Settle();
    CKeymapView* keymap = t.Page()->Keymap();
    QCOMPARE(int(keymap->Layout().bars.size()), 3);
    // A root typed into "Ro" moves the entry's bar.
    CSampleListCtrl* list = t.List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(1, 2)).center());
    QVERIFY(list->IsEditing());
    list->Editor()->setText("72");
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    Settle();
    QCOMPARE(list->CellText(1, 2), QString("72"));
    QCOMPARE(keymap->Layout().BarOfRow(1)->root, 72);
    QCOMPARE(keymap->Layout().BarOfRow(1)->low, list->CellText(1, 13).toInt());
    // Erasing takes its bar away (the edited list is asked about first).
    t.m_boxes->m_answers << QMessageBox::Yes;
    t.Page()->OnEraseAll();
    Settle();
    QVERIFY(keymap->Layout().bars.empty());
    QVERIFY(!t.Page()->Waveform()->HasSample());
}

void SampleTransferPicturesTest::waveformShowsTheLoopAtItsFrames() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({MakeLooped(t, "loop.wav", 4000, 1000, 2999)});
    CSampleListCtrl* list = t.List();
    list->setCurrentCell(0, 3);
    CWaveformView* view = t.Page()->Waveform();
    QTRY_VERIFY(view->Model().summaryReady);
    const WaveformModel m = view->Model();
    QCOMPARE(m.channels, 2);
    QVERIFY(m.hasLoop);
    QCOMPARE(m.loopStartFrame, 1000u);
    QCOMPARE(m.loopEndFrame, 2999u); // the last frame of the loop: its line stands after it
    // A loop not over the whole length: the transfer adds four zero frames, and the view shows them apart.
    QVERIFY(!m.zeroTail.isEmpty());
    QCOMPARE(m.zeroTail.left(), m.audio.right());
    QVERIFY(qAbs(m.loopStartX - (m.audio.left() + m.audio.width() / 4)) < 0.01);
    QVERIFY(qAbs(m.loopEndX - (m.audio.left() + m.audio.width() * 3 / 4)) < 0.01);
    // The summary is kept: asking again for the same file reads nothing.
    QVERIFY(view->Cache().Find(QString::fromStdString(t.FilePath("loop.wav"))) != nullptr);
}

void SampleTransferPicturesTest::unloopedSampleShowsItsZeroTail() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({MakeLooped(t, "plain.wav", 2000, 0, 0), MakeLooped(t, "whole.wav", 2000, 0, 2000)});
    CWaveformView* view = t.Page()->Waveform();
    t.List()->setCurrentCell(0, 3);
    QTRY_VERIFY(view->Model().summaryReady);
    WaveformModel m = view->Model();
    QVERIFY(!m.hasLoop);
    QCOMPARE(view->Sample().padFrames, 4u);
    QCOMPARE(view->Sample().audioFrames, 2000u);
    QVERIFY(m.zeroTail.width() >= 6);
    // Looped over its whole length: nothing is added, so no tail.
    t.List()->setCurrentCell(1, 3);
    QTRY_VERIFY(view->Model().summaryReady);
    m = view->Model();
    QVERIFY(m.hasLoop);
    QVERIFY(m.zeroTail.isEmpty());
    QCOMPARE(m.loopEndX, m.audio.right());
}

void SampleTransferPicturesTest::playheadMovesWhileF2Plays() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("long.wav", 44100 * 2)});
    CSampleListCtrl* list = t.List();
    Settle();
    // The row chosen through its bar, as a person would.
    CKeymapView* keymap = t.Page()->Keymap();
    QTest::mouseClick(keymap, Qt::LeftButton, Qt::NoModifier, keymap->BarRect(0).center().toPoint());
    CWaveformView* view = t.Page()->Waveform();
    QTest::keyClick(list, Qt::Key_F2);
    QCOMPARE(t.m_player->m_played.size(), size_t(1));
    QVERIFY(view->PlayheadRunning());
    const double start = view->Model().audio.left();
    QTRY_VERIFY(view->Model().playheadX > start + 1);
    const double earlier = view->Model().playheadX;
    QTRY_VERIFY(view->Model().playheadX > earlier);
    // F2 again stops the sound, and the playhead with it.
    QTest::keyClick(list, Qt::Key_F2);
    QVERIFY(!view->PlayheadRunning());
    QVERIFY(!view->Model().playing);
    // A sound that ends by itself takes the playhead along.
    QTest::keyClick(list, Qt::Key_F2);
    QVERIFY(view->PlayheadRunning());
    t.m_player->m_playing = false;
    QTRY_VERIFY(!view->PlayheadRunning());
}

void SampleTransferPicturesTest::enterOrTypingStartsACellEdit() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles(MakeFiles(t, 2));
    CSampleListCtrl* list = t.List();
    list->setFocus();
    list->setCurrentCell(0, 1);
    // Enter opens the name; Enter again takes it and moves down.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(list->IsEditing());
    QCOMPARE(list->m_nEditSubItem, 1);
    QTest::keyClicks(list->Editor(), "Kick");
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    QCOMPARE(list->CellText(0, 1), QString("Kick"));
    // Typing a digit on "Ro" replaces the root with what is typed.
    list->EndEdit(true);
    list->setCurrentCell(1, 2);
    QTest::keyClicks(list, "4");
    QVERIFY(list->IsEditing());
    QCOMPARE(list->m_nEditSubItem, 2);
    QTest::keyClicks(list->Editor(), "8");
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    QCOMPARE(list->CellText(1, 2), QString("48"));
    // A letter on a digits-only column opens nothing; F2 still plays.
    list->setCurrentCell(1, 2);
    QTest::keyClicks(list, "x");
    QVERIFY(!list->IsEditing());
    QTest::keyClick(list, Qt::Key_F2);
    QCOMPARE(t.m_player->m_played.size(), size_t(1));
}

void SampleTransferPicturesTest::noteFieldsStepWithUpAndDown() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    auto* start = t.Find<CValueEdit>("editStartNote");
    auto* step = t.Find<CValueEdit>("editStep");
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Up);
    QCOMPARE(start->text(), QString("61"));
    QCOMPARE(Caption(t.Find<QPushButton>("btnRenumber")), QString("Renumber - Start Note: C#3"));
    QTest::keyClick(start, Qt::Key_Down);
    QTest::keyClick(start, Qt::Key_Down);
    QCOMPARE(start->text(), QString("59"));
    // The range holds: the step stops at 1.
    QTest::keyClick(step, Qt::Key_Down);
    QCOMPARE(step->text(), QString("1"));
}

void SampleTransferPicturesTest::tabFollowsTheVisualOrder() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles(MakeFiles(t, 2));
    t.Find<QPushButton>("btnOpenFiles")->setFocus();
    QStringList seen;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    // Top row left to right, the list and its keymap, then the groups left to right and top to bottom,
    // then where the samples go and Transfer (Erase Nr is skipped while no row is chosen).
    const QStringList expected = {"btnOpenFolder",
                                  "btnAutoMap",
                                  "btnAutoTune",
                                  "listSamples",
                                  "keymapView",
                                  "btnRenumber",
                                  "editStartNote",
                                  "radWhiteKeys",
                                  "radStep",
                                  "editStep",
                                  "btnResetAll",
                                  "editResetNote",
                                  "btnSort",
                                  "radSortName",
                                  "radSortRoot",
                                  "radSortInvalid",
                                  "btnEraseInvalid",
                                  "btnEraseAll",
                                  "comboTransferNumbering",
                                  "btnTransfer"};
    QCOMPARE(seen, expected);
}

void SampleTransferPicturesTest::statusLineNamesUnreadableFilesAndRefusedDrops() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    const std::string good = t.MakeWav("good.wav");
    kestrova::test::WriteFile(t.FilePath("broken.wav"), {'R', 'I', 'F', 'F'});
    kestrova::test::WriteFile(t.FilePath("text.wav"), {'h', 'e', 'l', 'l', 'o'});
    t.Page()->AddFiles({good, t.FilePath("broken.wav"), t.FilePath("text.wav")});
    QCOMPARE(t.List()->rowCount(), 1);
    QCOMPARE(t.Page()->Status(), QString("1 file added; 2 files could not be read: broken.wav, text.wav"));

    // A drag with a file that is not a WAV file is refused, and the line says which one.
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(QString::fromStdString(good)), QUrl::fromLocalFile(t.DirPath() + "/notes.txt")});
    const QPoint at = t.List()->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.List()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.List()->viewport(), &move);
    QVERIFY(!move.isAccepted());
    QCOMPARE(t.Page()->Status(),
             QString("Not taken: notes.txt is not a .wav file (only WAV files can be dropped)"));
    QCOMPARE(t.List()->rowCount(), 1);
}

void SampleTransferPicturesTest::statusLineCountsWhatAutoTuneLeftAlone() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // One tone, one silence, one file gone from disk after it was added.
    t.Page()->AddFiles({t.MakeWav("tone.wav", 8000, 44100, 16, 440.0),
                        t.MakeWav("silence.wav", 8000, 44100, 16, 0.0), t.MakeWav("gone.wav", 8000)});
    QVERIFY(QFile::remove(QString::fromStdString(t.FilePath("gone.wav"))));
    t.Page()->OnAutoTune();
    auto* dialog = t.Page()->findChild<CAutoTuneDialog*>();
    QVERIFY(dialog);
    dialog->OnTuneAll();
    QTRY_COMPARE(t.Page()->Status(),
                 QString("Auto Tune: 1 of 3 sample(s) tuned; 1 had no pitch, 1 could not be read"));
}

QTEST_MAIN(SampleTransferPicturesTest)
#include "sampletransfer_pictures_test.moc"
