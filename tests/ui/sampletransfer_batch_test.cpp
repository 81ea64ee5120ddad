// The batch transfer from the Transfer button over the emulated sampler: progress, lock, Cancel, faults.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "SampleTransferTestApp.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/widgets/CValueEdit.h"

namespace {

// The emulated sampler behind a gate: once armed, every command waits until the test opens the gate.
// A window that cannot run the test's timer meanwhile would never open it: after 5 s the gate opens by
// itself, so that test fails instead of hanging.
class GatedSampler : public IScsiDriver {
public:
    GatedSampler() {
        std::string error;
        m_bus = CEmulatedBus::Create("0:5=A3000", error);
    }
    void Arm() { m_armed = true; }
    bool Armed() const { return m_armed; }
    bool Blocked() const { return m_blocked; }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    CEmulatedBus& Bus() { return *m_bus; }

    bool OpenAdapter(uint8_t adapter) override { return m_bus->OpenAdapter(adapter); }
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override {
        return m_bus->ListDevices(adapter, out);
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override {
        if (m_armed) {
            std::unique_lock lock(m_mutex);
            m_blocked = true;
            m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_open; });
            m_open = true;
            m_blocked = false;
        }
        return m_bus->Execute(device, command);
    }

private:
    std::shared_ptr<CEmulatedBus> m_bus;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_blocked{false};
    bool m_open = false;
};

// Five mono files of 3000 frames: two packets each at the A3000's 2048 bytes.
QStringList FillFive(SampleTransferTestApp& t, uint32_t frames = 3000) {
    QStringList names{"s1", "s2", "s3", "s4", "s5"};
    std::vector<std::string> paths;
    for (const QString& n : names) paths.push_back(t.MakeWav(n.toStdString() + ".wav", frames));
    t.Page()->AddFiles(paths);
    return names;
}

QStringList ReceivedNames(SampleTransferTestApp& t) {
    QStringList names;
    for (const EmulatedSample& s : t.Bus()->ReceivedSamples()) names << QString::fromStdString(s.name);
    return names;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* widget, int& paints) : m_paints(paints) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++m_paints;
        return false;
    }

private:
    int& m_paints;
};

bool WaitForEnd(SampleTransferTestApp& t) {
    return QTest::qWaitFor([&] { return !t.Page()->IsTransferRunning(); }, 20000);
}

} // namespace

class SampleTransferBatchTest : public QObject {
    Q_OBJECT
private slots:
    void wholeBatchEmptiesTheList();
    void cancelKeepsTheUntransferredRows();
    void cancelWhileTheSamplerWaits(); // with Esc
    void waitLineGoesWithTheNextPacket();
    void cancelWhileACommandIsSlow();
    void closingDuringATransferAsksFirst();
    void fileGoneBeforeItsTurn();
    void faults_data();
    void faults();
    void totalBarCountsBytes();
    void statusNamesTheNumbersAndUndoPutsTheSentEntriesBack();
    void aBatchOverHeldSamplesAsksFirst();
};

void SampleTransferBatchTest::wholeBatchEmptiesTheList() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.App()->SetPacketPause(50); // slow enough for the probe to see every state, however busy the machine
    const QStringList names = FillFive(t);
    auto* transfer = t.Find<QPushButton>("btnTransfer");
    auto* total = t.Find<QProgressBar>("ctlTotalProgress");
    auto* packets = t.Find<QProgressBar>("ctlPacketProgress");
    QVERIFY(transfer->isEnabled());

    QList<int> totals;
    int maxPacket = 0;
    bool sawLocked = false;
    QStringList rowsSeen;
    connect(total, &QProgressBar::valueChanged, this, [&](int v) { totals << v; });
    connect(packets, &QProgressBar::valueChanged, this, [&](int v) { maxPacket = std::max(maxPacket, v); });
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!t.Page()->IsTransferRunning()) return;
        // While it runs: Cancel and the bars in place of Transfer, the tools and the tabs locked.
        sawLocked = !transfer->isVisible() && t.Find<QPushButton>("btnCancel")->isVisible() &&
                    total->isVisible() && !t.List()->isEnabled() &&
                    !t.Find<QPushButton>("btnSort")->isEnabled() &&
                    !t.Find<CValueEdit>("editStep")->isEnabled() && !t.App()->GetAllowSwitch() &&
                    !t.Page()->UndoAction()->isEnabled(); // nothing is undone under the batch
        rowsSeen << QString::number(t.List()->rowCount());
    });
    probe.start(5);
    QTest::mouseClick(transfer, Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    probe.stop();

    QVERIFY(sawLocked);
    // The bar counts kilobytes, the label samples.
    QCOMPARE(totals.last(), total->maximum());
    QVERIFY(total->maximum() > 5);
    QCOMPARE(t.Find<QLabel>("ctlTotalLabel")->text(), QString("Total: 5/5"));
    QVERIFY(maxPacket >= 1);
    QCOMPARE(t.List()->rowCount(), 0);
    QVERIFY(rowsSeen.contains("4") || rowsSeen.contains("3")); // the list shrank while it ran
    QCOMPARE(ReceivedNames(t), names);
    QVERIFY(t.m_boxes->m_shown.isEmpty());
    // Back to the start: Transfer shown with the counts of the empty list, everything unlocked.
    QVERIFY(transfer->isVisible());
    QVERIFY(!t.Find<QPushButton>("btnCancel")->isVisible());
    QCOMPARE(Caption(transfer), QString("Transfer 0 Sample(s) = 0.00 MB to Device - 0 Invalid Sample(s)"));
    QVERIFY(!transfer->isEnabled());
    QVERIFY(t.List()->isEnabled());
    QVERIFY(t.App()->GetAllowSwitch());
    // The status line says what became of the list that just emptied.
    const QRegularExpression done("^5 samples sent to Yamaha A3000 at 0:5:0 as numbers 1\u20135 in \\d+ s$");
    QVERIFY2(done.match(t.Page()->Status()).hasMatch(), qPrintable(t.Page()->Status()));
}

void SampleTransferBatchTest::cancelKeepsTheUntransferredRows() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.App()->SetPacketPause(50);
    FillFive(t, 10000); // 10 packets each: time enough to press Cancel on the third
    bool pressed = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!pressed && t.Find<QLabel>("ctlTotalLabel")->text() == "Total: 2/5" &&
            t.Find<QProgressBar>("ctlPacketProgress")->value() >= 2) {
            pressed = true;
            QTest::mouseClick(t.Find<QPushButton>("btnCancel"), Qt::LeftButton);
        }
    });
    probe.start(1);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    probe.stop();
    QVERIFY(pressed);
    QCOMPARE(t.Page()->Batch()->Result().outcome, BatchOutcome::Cancelled);
    QCOMPARE(ReceivedNames(t), (QStringList{"s1", "s2"}));
    QCOMPARE(t.Column(1), (QStringList{"s3", "s4", "s5"}));
    QCOMPARE(t.Column(0), (QStringList{"1", "2", "3"}));
    // One note says where the next Transfer continues.
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QCOMPARE(t.m_boxes->m_shown[0].icon, QMessageBox::Information);
    QVERIFY2(t.m_boxes->m_shown[0].text.contains("Transfer continues at number 3"),
             qPrintable(t.m_boxes->m_shown[0].text));
    QVERIFY(t.Find<QPushButton>("btnTransfer")->isEnabled());
    QCOMPARE(t.Page()->Status(),
             QString("Cancelled after sample 3 of 5; 3 remain in the list; 2 sent as numbers 1\u20132"));

    // What was left can be sent by pressing Transfer again, without overwriting the first two.
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    QCOMPARE(ReceivedNames(t), (QStringList{"s1", "s2", "s3", "s4", "s5"}));
    QCOMPARE(t.List()->rowCount(), 0);
    const std::vector<EmulatedSample> stored = t.Bus()->FirstSampler()->StoredSamples();
    QCOMPARE(stored.size(), size_t(5));
    for (size_t i = 0; i < stored.size(); ++i) {
        QCOMPARE(stored[i].number, uint32_t(i + 1));
        QCOMPARE(QString::fromStdString(stored[i].name), QString("s%1").arg(i + 1));
    }
}

void SampleTransferBatchTest::cancelWhileTheSamplerWaits() {
    SampleTransferTestApp t("0:5=A3000+wait=5@begin"); // ten seconds of Wait before the first packet
    QVERIFY(t.Start());
    FillFive(t);
    t.Page()->SetWaitFunction(nullptr); // the real 2 s between Waits
    auto* cancel = t.Find<QPushButton>("btnCancel");
    auto* packets = t.Find<QProgressBar>("ctlPacketProgress");
    // The window must go on painting while the sampler waits: paints of the bar are counted.
    int paints = 0;
    PaintCounter counter(packets, paints);
    QElapsedTimer sinceCancel;
    int paintsBeforeCancel = 0;
    QString statusWhileWaiting;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (sinceCancel.isValid() || !packets->isVisible() || packets->format() != "Sampler busy (Wait)") return;
        // The first Wait has begun: half a second of painting, then Cancel.
        static QElapsedTimer busyFor;
        if (!busyFor.isValid()) busyFor.start();
        packets->update();
        if (busyFor.elapsed() < 500) return;
        paintsBeforeCancel = paints;
        statusWhileWaiting = t.Page()->Status();
        // Esc does what the Cancel button does.
        QTest::keyClick(cancel, Qt::Key_Escape);
        sinceCancel.start();
    });
    probe.start(20);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    probe.stop();
    QVERIFY(sinceCancel.isValid());
    // Well under the 2 s of one Wait: Cancel was taken inside it (the goal is 100 ms).
    QVERIFY2(sinceCancel.elapsed() < 1000, qPrintable(QString::number(sinceCancel.elapsed())));
    QVERIFY2(paintsBeforeCancel >= 5, qPrintable(QString::number(paintsBeforeCancel)));
    QCOMPARE(statusWhileWaiting, QString("sampler busy (Wait), asking again ..."));
    QCOMPARE(t.Page()->Status(), QString("Cancelled after sample 1 of 5; 5 remain in the list"));
    QCOMPARE(t.Page()->Batch()->Result().outcome, BatchOutcome::Cancelled);
    QVERIFY(ReceivedNames(t).isEmpty());
    QCOMPARE(t.Column(1), (QStringList{"s1", "s2", "s3", "s4", "s5"}));
    QVERIFY(t.m_boxes->m_shown.isEmpty());
}

void SampleTransferBatchTest::waitLineGoesWithTheNextPacket() {
    SampleTransferTestApp t("0:5=A3000+wait=1@begin");
    QVERIFY(t.Start());
    t.App()->SetPacketPause(50);
    FillFive(t, 10000);
    // Each Wait lasts long enough for the window to show it.
    t.Page()->SetWaitFunction([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    auto* packets = t.Find<QProgressBar>("ctlPacketProgress");
    bool sawWait = false;
    bool clearedAfterPacket = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!t.Page()->IsTransferRunning()) return;
        if (t.Page()->Status() == "sampler busy (Wait), asking again ...")
            sawWait = true;
        else if (sawWait && t.Page()->Status().isEmpty() && packets->value() >= 1) clearedAfterPacket = true;
    });
    probe.start(5);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    probe.stop();
    QVERIFY(sawWait);
    QVERIFY(clearedAfterPacket);
    QCOMPARE(ReceivedNames(t).size(), 5);
    QVERIFY2(t.Page()->Status().startsWith("5 samples sent to Yamaha A3000 at 0:5:0 as numbers 1\u20135 in "),
             qPrintable(t.Page()->Status()));
}

void SampleTransferBatchTest::cancelWhileACommandIsSlow() {
    auto sampler = std::make_shared<GatedSampler>();
    SampleTransferTestApp t;
    t.m_driverFactory = [sampler] { return sampler; };
    QVERIFY(t.Start());
    const QStringList names = FillFive(t);
    auto* cancel = t.Find<QPushButton>("btnCancel");
    bool sawBlocked = false;
    int ticksWhileBlocked = 0;
    QElapsedTimer blockedFor, sinceOpen;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        // Armed once the batch itself sends (what the sampler holds is read before it, with Cancel too).
        if (!cancel->isVisible() || sawBlocked || t.Page()->Model().Work() != PageWork::Sending) return;
        if (!sampler->Armed()) {
            sampler->Arm();
        } else if (sampler->Blocked()) {
            // The sampler has not answered the command yet, and the window still runs and takes Cancel.
            if (!blockedFor.isValid()) blockedFor.start();
            ++ticksWhileBlocked;
            if (blockedFor.elapsed() < 300) return;
            sawBlocked = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
            sampler->Open();
            sinceOpen.start();
        }
    });
    probe.start(10);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    probe.stop();
    QVERIFY(sawBlocked);
    QVERIFY2(ticksWhileBlocked >= 10, qPrintable(QString::number(ticksWhileBlocked)));
    // Once the command is back the batch ends at once.
    QVERIFY2(sinceOpen.elapsed() < 1000, qPrintable(QString::number(sinceOpen.elapsed())));
    QCOMPARE(t.Page()->Batch()->Result().outcome, BatchOutcome::Cancelled);
    QStringList received;
    for (const EmulatedSample& s : sampler->Bus().ReceivedSamples()) received << QString::fromStdString(s.name);
    QVERIFY(!t.Column(1).isEmpty());
    QCOMPARE(received + t.Column(1), names);
    // Only the note where the next Transfer continues, and only when something arrived.
    QCOMPARE(t.m_boxes->m_shown.size(), received.isEmpty() ? 0 : 1);
}

void SampleTransferBatchTest::closingDuringATransferAsksFirst() {
    SampleTransferTestApp t("0:5=A3000+wait=1@begin");
    QVERIFY(t.Start());
    const QStringList names = FillFive(t);
    // Closed while the sampler waits: "No" keeps the window and the batch goes on to its end.
    t.m_boxes->m_answers = {QMessageBox::No};
    bool closedOnce = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!closedOnce && t.Page()->IsTransferRunning()) {
            closedOnce = true;
            t.Window()->close();
        }
    });
    probe.start(1);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    probe.stop();
    QVERIFY(closedOnce);
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QCOMPARE(t.m_boxes->m_shown[0].icon, QMessageBox::Question);
    QVERIFY(t.m_boxes->m_shown[0].text.startsWith("Samples are still being sent to the sampler. Quit anyway?"));
    QVERIFY(t.Window()->isVisible());
    QCOMPARE(ReceivedNames(t), names);

    // With nothing running the window closes without a question.
    t.Window()->close();
    QVERIFY(!t.Window()->isVisible());
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
}

void SampleTransferBatchTest::fileGoneBeforeItsTurn() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    FillFive(t);
    QVERIFY(QFile::remove(QString::fromStdString(t.FilePath("s3.wav"))));
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    QCOMPARE(ReceivedNames(t), (QStringList{"s1", "s2"}));
    QCOMPARE(t.Column(1), (QStringList{"s3", "s4", "s5"}));
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QVERIFY(t.m_boxes->m_shown.front().text.contains(QString::fromStdString(t.FilePath("s3.wav"))));
    // Erasing the lost one lets the rest go.
    t.Page()->OnItemSelected(0);
    QTest::mouseClick(t.Find<QPushButton>("btnEraseRow"), Qt::LeftButton);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    QCOMPARE(ReceivedNames(t), (QStringList{"s1", "s2", "s4", "s5"}));
    QCOMPARE(t.List()->rowCount(), 0);
}

void SampleTransferBatchTest::faults_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QStringList>("received");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("preferencesAdvice");
    const QStringList all{"s1", "s2", "s3", "s4", "s5"};
    QTest::newRow("bulk protect") << "0:5=A3000+bulkprotect" << QStringList{} << all
                                  << "Please make sure that Bulk protect Switch is Off !" << QString();
    // What the sampler holds is read before the batch (which numbers it would replace): a refused Master
    // Identify stops it there, saying so.
    QTest::newRow("identify rejected")
        << "0:5=A3000+reject@identify" << QStringList{} << all
        << "Nothing was sent: what the sampler holds could not be read, so it is "
           "not known which numbers are free.\nSampler Communication Error: 0x20000"
        << QString();
    // Only the long third sample has a packet 3.
    QTest::newRow("NAK in the third sample") << "0:5=A3000+nak@3" << QStringList{"s1", "s2"}
                                             << QStringList{"s3", "s4", "s5"}
                                             << "Data Packet Error: 0x1010000 \nPlease try again or check Preferences !"
                                             << QString();
    QTest::newRow("sampler switched off in the third sample")
        << "0:5=A3000+vanish@3" << QStringList{"s1", "s2"} << QStringList{"s3", "s4", "s5"}
        << "SCSI Error during the Data Packet" << "The sampler stopped answering";
    QTest::newRow("Wait replies pass") << "0:5=A3000+wait=2@begin" << all << QStringList{} << QString() << QString();
}

void SampleTransferBatchTest::faults() {
    QFETCH(QString, bus);
    QFETCH(QStringList, received);
    QFETCH(QStringList, left);
    QFETCH(QString, message);
    QFETCH(QString, preferencesAdvice);
    SampleTransferTestApp t(bus);
    QVERIFY(t.Start());
    std::vector<std::string> paths;
    for (int i = 1; i <= 5; ++i)
        paths.push_back(t.MakeWav(std::string("s").append(std::to_string(i)) + ".wav", i == 3 ? 8000 : 1000));
    t.Page()->AddFiles(paths);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    QCOMPARE(ReceivedNames(t), received);
    QCOMPARE(t.Column(1), left);
    if (message.isEmpty()) {
        QVERIFY(t.m_boxes->m_shown.isEmpty());
    } else {
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        QVERIFY2(t.m_boxes->m_shown.front().text.startsWith(message), qPrintable(t.m_boxes->m_shown.front().text));
        // No caption of its own: the application title.
        QVERIFY(t.m_boxes->m_shown.front().caption.isEmpty() ||
                t.m_boxes->m_shown.front().caption == QString(kApplicationTitle));
    }
    // A sampler that stopped answering is also told on Preferences, where it is searched for again.
    auto* advice = t.Tabs()->GetPreferencesPage()->findChild<QLabel*>("adviceLabel");
    QCOMPARE(!advice->isHidden(), !preferencesAdvice.isEmpty());
    if (!preferencesAdvice.isEmpty()) QVERIFY2(advice->text().startsWith(preferencesAdvice), qPrintable(advice->text()));
    // The page is usable again whatever happened.
    QVERIFY(t.List()->isEnabled());
    QVERIFY(t.Find<QPushButton>("btnTransfer")->isVisible());
    QCOMPARE(t.Find<QPushButton>("btnTransfer")->isEnabled(), !left.isEmpty());
}

void SampleTransferBatchTest::totalBarCountsBytes() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    t.App()->SetPacketPause(20);
    // A short sample, then one thirty times as long: after the first the batch is far from half done.
    t.Page()->AddFiles({t.MakeWav("short.wav", 1000), t.MakeWav("long.wav", 30000)});
    auto* total = t.Find<QProgressBar>("ctlTotalProgress");
    auto* label = t.Find<QLabel>("ctlTotalLabel");
    double during = -1;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (during < 0 && label->text() == "Total: 1/2" && total->maximum() > 0)
            during = double(total->value()) / total->maximum();
    });
    probe.start(2);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    probe.stop();
    QVERIFY(during >= 0);
    QVERIFY2(during < 0.2, qPrintable(QString::number(during)));
    QCOMPARE(total->value(), total->maximum());
    // 31000 frames plus the zero tails of 2 bytes a frame, in kilobytes.
    QCOMPARE(total->maximum(), int((31008 * 2 + 1023) / 1024));
}

void SampleTransferBatchTest::statusNamesTheNumbersAndUndoPutsTheSentEntriesBack() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    const QStringList names = FillFive(t);
    t.Page()->Numbering()->SetMode(CTransferNumbering::StartAt);
    t.Page()->Numbering()->SetStartNumber(14);
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    QVERIFY2(t.Page()->Status().contains(
                 QString("5 samples sent to Yamaha A3000 at 0:5:0 as numbers 14\u201318 in ")),
             qPrintable(t.Page()->Status()));
    QCOMPARE(t.List()->rowCount(), 0);
    QAction* undo = t.Page()->UndoAction();
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->text(), QString("&Undo Transfer (put the sent entries back into the list)"));
    undo->trigger();
    QCOMPARE(t.Column(1), names);
    // The sampler keeps what it got.
    QCOMPARE(ReceivedNames(t), names);
}

// The list's numbers over samples the sampler holds: the program reads its memory and asks; on an empty
// sampler it asks nothing.
void SampleTransferBatchTest::aBatchOverHeldSamplesAsksFirst() {
    SampleTransferTestApp t;
    QVERIFY(t.Start());
    auto stored = [&] {
        QStringList held;
        for (const EmulatedSample& s : t.Bus()->FirstSampler()->StoredSamples())
            held << QString("%1 %2").arg(s.number).arg(QString::fromStdString(s.name));
        held.sort();
        return held;
    };
    t.Page()->AddFiles({t.MakeWav("lead.wav"), t.MakeWav("drone.wav")});
    QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
    QVERIFY(WaitForEnd(t));
    QVERIFY(t.m_boxes->m_shown.isEmpty());
    QCOMPARE(stored(), (QStringList{"1 lead", "2 drone"}));

    struct Turn {
        QMessageBox::StandardButton answer;
        QStringList held;
    };
    const Turn turns[] = {
        {QMessageBox::Cancel, {"1 lead", "2 drone"}},
        {QMessageBox::Save, {"1 lead", "2 drone", "3 piano", "4 bass"}}, // after the last sample
        {QMessageBox::Yes, {"1 piano", "2 bass", "3 piano", "4 bass"}},  // replace
    };
    for (const Turn& turn : turns) {
        if (t.List()->rowCount() == 0) t.Page()->AddFiles({t.MakeWav("piano.wav"), t.MakeWav("bass.wav")});
        t.m_boxes->m_shown.clear();
        t.m_boxes->m_answers = {turn.answer};
        QTest::mouseClick(t.Find<QPushButton>("btnTransfer"), Qt::LeftButton);
        QVERIFY(WaitForEnd(t));
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        const auto& question = t.m_boxes->m_shown.front();
        QVERIFY2(
            question.text.startsWith("Samples 1 and 2 on the sampler (lead, drone) will be replaced.") ||
                question.text.startsWith("Samples 1 and 2 on the sampler (piano, bass) will be replaced."),
            qPrintable(question.text));
        QCOMPARE(question.buttonTexts, (QStringList{"Replace", "Send after the last sample"}));
        QCOMPARE(stored(), turn.held);
        QVERIFY(t.Find<QPushButton>("btnTransfer")->isVisible());
    }
    QCOMPARE(t.List()->rowCount(), 0);
}

QTEST_MAIN(SampleTransferBatchTest)
#include "sampletransfer_batch_test.moc"
