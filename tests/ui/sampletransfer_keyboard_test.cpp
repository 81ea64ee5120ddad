// The Sample Transfer page by keyboard: focus that can be seen, the Tab order, Alt keys and Delete.
#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <map>

#include "DarkPalette.h"
#include "SampleTransferTestApp.h"
#include "ui/widgets/CFocusRing.h"

namespace {

QImage Picture(QWidget* w) {
    QCoreApplication::processEvents();
    return w->grab().toImage();
}

// The mnemonic letter of a caption ("E&rase" -> 'R'), 0 for none.
QChar Mnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

} // namespace

class SampleTransferKeyboardTest : public QObject {
    Q_OBJECT
  private slots:
    void everyFocusableControlShowsFocus_data();
    void everyFocusableControlShowsFocus();
    void theFocusRingStandsOut_data();
    void theFocusRingStandsOut();
    void altKeysAreUniqueAndReachTheirControl();
    void deleteErasesTheChosenRowAndUndoBringsItBack();
};

void SampleTransferKeyboardTest::everyFocusableControlShowsFocus_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void SampleTransferKeyboardTest::everyFocusableControlShowsFocus() {
    QFETCH(bool, dark);
    DarkPalette palette(dark);
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav")});
    QCoreApplication::processEvents();
    // A real Tab first: styles mark focus once the keyboard has moved it.
    t.List()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(t.List(), Qt::Key_Tab);
    QStringList unseen;
    int looked = 0;
    for (QWidget* w : t.Page()->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (w->objectName().isEmpty() || w->objectName() == "cellEditor") continue;
        QWidget* elsewhere =
            w == t.List() ? t.Find<QWidget>("btnOpenFiles") : static_cast<QWidget*>(t.List());
        elsewhere->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage without = Picture(w);
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QVERIFY2(w->hasFocus(), qPrintable(w->objectName()));
        const QImage with = Picture(w);
        ++looked;
        if (with == without) unseen << w->objectName();
    }
    QVERIFY(looked >= 15);
    QVERIFY2(unseen.isEmpty(), qPrintable("no visible focus: " + unseen.join(", ")));
}

void SampleTransferKeyboardTest::theFocusRingStandsOut_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("wider");
    // A few widths: where the ring crosses the splitter's grip depends on it.
    for (int wider : {0, 10, 40}) {
        QTest::addRow("light +%d", wider) << false << wider;
        QTest::addRow("dark +%d", wider) << true << wider;
    }
}

// WCAG 2.2 focus appearance: the pixels of the ring differ from the same pixels without focus by at least
// 3:1, measured on the grabbed window, in light and dark palettes (and at 200 % in the scale-2 run).
void SampleTransferKeyboardTest::theFocusRingStandsOut() {
    QFETCH(bool, dark);
    QFETCH(int, wider);
    DarkPalette palette(dark);
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav")});
    QWidget* window = t.Window();
    window->resize(window->width() + wider, window->height());
    QCoreApplication::processEvents();
    for (const char* name : {"btnTransfer", "btnSort", "editStartNote", "radWhiteKeys", "listSamples",
                             "btnEraseInvalid", "comboTransferNumbering"}) {
        auto* w = t.Page()->findChild<QWidget*>(name);
        QVERIFY2(w, name);
        const int out = CFocusRing::kOutside;
        const QRect area(w->mapTo(window, QPoint(-out, -out)), w->size() + QSize(2 * out, 2 * out));
        // The focus far away, so that no other ring lies near.
        QWidget* elsewhere = w == t.List() ? t.Find<QWidget>("btnEraseAll") : static_cast<QWidget*>(t.List());
        elsewhere->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage without = window->grab(area).toImage();
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage with = window->grab(area).toImage();
        QCOMPARE(with.size(), without.size());
        auto* ring = window->findChild<QWidget*>("focusRing");
        QVERIFY2(ring && ring->isVisible(), name);
        // Each point along the four sides: the most its band (edge and ring) changes, in the image's pixels.
        const int band = int((CFocusRing::kEdge + CFocusRing::kWidth) * with.devicePixelRatio());
        auto change = [&](int x, int y) {
            return CFocusRing::Contrast(with.pixelColor(x, y), without.pixelColor(x, y));
        };
        double lowest = 21;
        int points = 0;
        for (int x = band; x < with.width() - band; x += 3) {
            double top = 1, bottom = 1;
            for (int d = 0; d < band; ++d) {
                top = std::max(top, change(x, d));
                bottom = std::max(bottom, change(x, with.height() - 1 - d));
            }
            lowest = std::min({lowest, top, bottom});
            ++points;
        }
        for (int y = band; y < with.height() - band; y += 3) {
            double left = 1, right = 1;
            for (int d = 0; d < band; ++d) {
                left = std::max(left, change(d, y));
                right = std::max(right, change(with.width() - 1 - d, y));
            }
            lowest = std::min({lowest, left, right});
            ++points;
        }
        QVERIFY(points > 20);
        if (qEnvironmentVariableIsSet("KESTROVA_RING_DUMP")) {
            with.save(QString("/tmp/ring-%1-%2-with.png").arg(name).arg(dark));
            without.save(QString("/tmp/ring-%1-%2-without.png").arg(name).arg(dark));
        }
        QVERIFY2(lowest >= 3.0, qPrintable(QString("%1: %2:1").arg(name).arg(lowest, 0, 'f', 2)));
    }
}

void SampleTransferKeyboardTest::altKeysAreUniqueAndReachTheirControl() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav")});
    t.Page()->OnItemSelected(0);
    // The letters of the menus are the window's too.
    std::map<QChar, QString> taken = {{'F', "menu File"}, {'E', "menu Edit"}, {'G', "menu Bug Report"}};
    QStringList without;
    auto take = [&](const QString& name, const QString& text) {
        const QChar key = Mnemonic(text);
        if (key.isNull()) {
            without << name;
            return;
        }
        auto [it, fresh] = taken.emplace(key, name);
        QVERIFY2(fresh, qPrintable(QString("Alt+%1: %2 and %3").arg(key).arg(it->second, name)));
    };
    for (QPushButton* b : t.Page()->findChildren<QPushButton*>())
        if (b->objectName() != "btnCancel") take(b->objectName(), b->text());
    for (QGroupBox* g : t.Page()->findChildren<QGroupBox*>())
        take(g->objectName(), g->title());
    QVERIFY2(without.isEmpty(), qPrintable("no Alt key: " + without.join(", ")));
    // Cancel shares the letter of Erase Nr, which is locked whenever Cancel shows.
    QCOMPARE(Mnemonic(t.Find<QPushButton>("btnCancel")->text()),
             Mnemonic(t.Find<QPushButton>("btnEraseRow")->text()));

    // Alt+S goes to the Sort group, Alt+P presses Sort; Alt+L erases all.
    QTest::keyClick(t.Window(), Qt::Key_S, Qt::AltModifier);
    QVERIFY(t.Find<QGroupBox>("grpSort")->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(t.Window(), Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(t.List()->rowCount(), 0);
}

void SampleTransferKeyboardTest::deleteErasesTheChosenRowAndUndoBringsItBack() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.Page()->AddFiles({t.MakeWav("a.wav"), t.MakeWav("b.wav"), t.MakeWav("c.wav")});
    CSampleListCtrl* list = t.List();
    list->setFocus();
    list->setCurrentCell(0, 3);
    QTest::keyClick(list, Qt::Key_Down); // the highlight moves by key to b
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(t.Column(1), (QStringList{"a", "c"}));
    // The row below is chosen next, so Delete goes on.
    QCOMPARE(Caption(t.Find<QPushButton>("btnEraseRow")), QString("Erase Nr: 2"));
    QTest::keyClick(t.Window(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.Column(1), (QStringList{"a", "b", "c"}));
    QTest::keyClick(t.Window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(t.Column(1), (QStringList{"a", "c"}));
}

QTEST_MAIN(SampleTransferKeyboardTest)
#include "sampletransfer_keyboard_test.moc"
