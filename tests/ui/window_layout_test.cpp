// The main window at the sizes of small and large screens: every control in view, none over another,
// the size remembered between runs, Ctrl+Q. CMake runs this file at scale 1 and at scale 2.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include "SampleTransferTestApp.h"
#include "ui/pages/transfer/CKeymapView.h"
#include "ui/pages/transfer/CWaveformView.h"

namespace {

// The named widgets shown on `page`: the controls of the page (Qt's own inner parts carry no name).
QList<QWidget*> Controls(QWidget* page) {
    QList<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || !w->isVisibleTo(page)) continue;
        if (name == "cellEditor") continue; // lies over its cell on purpose
        out << w;
    }
    return out;
}

bool Related(QWidget* a, QWidget* b) {
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// Every fault found: a control outside its page, cut smaller than it needs, or over another control.
QStringList LayoutFaults(QWidget* page) {
    QStringList faults;
    const QRect area = page->rect();
    const QList<QWidget*> controls = Controls(page);
    auto rectOf = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    for (QWidget* w : controls) {
        const QRect r = rectOf(w);
        if (!area.contains(r))
            faults << QString("%1 %2 outside the page %3")
                          .arg(w->objectName())
                          .arg(QDebug::toString(r), QDebug::toString(area));
        if (r.isEmpty()) faults << w->objectName() + " has no size";
        // A button or label narrower than its text needs shows it cut.
        // (The spin arrows carry no text and are drawn to the field's height.)
        auto* button = qobject_cast<QAbstractButton*>(w);
        if ((button && !button->text().isEmpty()) ||
            (qobject_cast<QLabel*>(w) && w->objectName() != "ctlStatus")) {
            const QSize need = w->minimumSizeHint();
            if (w->width() < need.width() || w->height() < need.height())
                faults << QString("%1 is %2x%3 but needs %4x%5")
                              .arg(w->objectName())
                              .arg(w->width())
                              .arg(w->height())
                              .arg(need.width())
                              .arg(need.height());
        }
    }
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (Related(a, b)) continue;
            if (rectOf(a).intersects(rectOf(b)))
                faults << QString("%1 overlaps %2").arg(a->objectName(), b->objectName());
        }
    return faults;
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
  private slots:
    void everyControlFits_data();
    void everyControlFits();
    void sizeIsRemembered();
    void splitterPlaceIsRemembered();
    void ctrlQQuitsAndAsksDuringATransfer();
};

void WindowLayoutTest::everyControlFits_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void WindowLayoutTest::everyControlFits() {
    QFETCH(QSize, size);
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    // A full list, so the pictures and the list have something to draw.
    std::vector<std::string> paths;
    paths.reserve(10);
    for (int i = 0; i < 10; ++i)
        paths.push_back(t.MakeWav(std::string("s").append(std::to_string(i)) + ".wav"));
    t.Page()->AddFiles(paths);
    t.Window()->resize(size);
    QTRY_COMPARE(t.Window()->size(), size);

    QStringList faults;
    for (int tab = 0; tab < t.Tabs()->count(); ++tab) {
        t.Tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        for (const QString& fault : LayoutFaults(t.Tabs()->widget(tab)))
            faults << t.Tabs()->tabText(tab) + ": " + fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // The list, the keymap and the waveform share the room that is left, each of them usable.
    QVERIFY(t.List()->height() >= 3 * t.List()->verticalHeader()->defaultSectionSize());
    QVERIFY(t.Page()->Keymap()->height() >= t.Page()->Keymap()->minimumSizeHint().height());
    QVERIFY(t.Page()->Waveform()->height() >= t.Page()->Waveform()->minimumSizeHint().height());
    // The path column fills the width; no sideways scrolling where the other columns fit.
    CSampleListCtrl* list = t.List();
    int others = 0;
    for (int c = 0; c < 15; ++c)
        others += list->columnWidth(c);
    if (others + 100 < list->viewport()->width()) {
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QCOMPARE(list->item(0, 15)->toolTip(), QString::fromStdString(t.FilePath("s0.wav")));
    }
}

void WindowLayoutTest::sizeIsRemembered() {
    SampleTransferTestApp t;
    QVERIFY(t.Start(false));
    const QSize first = t.Window()->size();
    // Opened within its screen (a screen smaller than the window's minimum gets the minimum).
    const QSize area = t.Window()->screen()->availableGeometry().size();
    QVERIFY(first.width() <= qMax(area.width(), t.Window()->minimumWidth()));
    QVERIFY(first.height() <= qMax(area.height(), t.Window()->minimumHeight()));
    if (area.width() < first.width() + 37 || area.height() < first.height() + 23)
        QSKIP("the test screen is smaller than the window (offscreen at a high scale)");
    t.Window()->resize(first + QSize(37, 23));
    QTRY_COMPARE(t.Window()->size(), first + QSize(37, 23));
    t.Window()->close();
    QVERIFY(t.Restart());
    QCOMPARE(t.Window()->size(), first + QSize(37, 23));
}

void WindowLayoutTest::splitterPlaceIsRemembered() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    auto* splitter = t.Page()->findChild<QSplitter*>("listSplitter");
    QVERIFY(splitter);
    const QSize area = t.Window()->screen()->availableGeometry().size();
    if (area.width() < t.Window()->minimumWidth() || area.height() < t.Window()->minimumHeight())
        QSKIP("the test screen is smaller than the window (offscreen at a high scale)");
    const int listHeight = t.List()->height();
    // The divider dragged 30 pixels up gives the pictures more room.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(handle, from - QPoint(0, 30));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 30));
    QTRY_VERIFY(t.List()->height() < listHeight - 20);
    const QList<int> sizes = splitter->sizes();
    t.Window()->close();
    QVERIFY(t.Restart());
    t.Tabs()->SetAllowSwitch(true);
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
    QTRY_COMPARE(t.Page()->findChild<QSplitter*>("listSplitter")->sizes(), sizes);
}

void WindowLayoutTest::ctrlQQuitsAndAsksDuringATransfer() {
    SampleTransferTestApp t("0:5=A3000+wait=1@begin");
    QVERIFY(t.Start());
    std::vector<std::string> paths;
    paths.reserve(3);
    for (int i = 0; i < 3; ++i)
        paths.push_back(t.MakeWav(std::string("q").append(std::to_string(i)) + ".wav"));
    t.Page()->AddFiles(paths);
    // Ctrl+Q during the batch asks as "&Quit" does; No keeps the window and the batch.
    t.m_boxes->m_answers = {QMessageBox::No};
    bool pressed = false;
    t.Page()->SetWaitFunction(nullptr); // the sampler's Wait takes its real 2 s: time to press the keys
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!pressed && t.Page()->IsTransferRunning()) {
            pressed = true;
            QTest::keyClick(t.Window(), Qt::Key_Q, Qt::ControlModifier);
        }
    });
    probe.start(1);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!t.Page()->IsTransferRunning(), 20000);
    probe.stop();
    QVERIFY(pressed);
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QVERIFY(t.m_boxes->m_shown[0].text.startsWith("Samples are still being sent"));
    QVERIFY(t.Window()->isVisible());
    // With nothing running it quits at once.
    QTest::keyClick(t.Window(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!t.Window()->isVisible());
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
