// The Sampler Memory page over the emulated sampler: refresh, receive, delete with confirmation, rename.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "StoredSample.h"
#include "ui/pages/memory/CMemoryTable.h"
#include "ui/pages/memory/CSamplerMemoryPage.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/pages/transfer/FileIntake.h"

class SamplerMemoryPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SampleTransferTestApp> t;
    std::shared_ptr<CScriptedFileChooser> chooser;
    std::unique_ptr<kestrova::test::TempDir> out;

    CSamplerMemoryPage* Page() const { return t->Tabs()->GetSamplerMemoryPage(); }
    template <class T> T* Child(const char* name) const {
        return Page()->findChild<T*>(QString::fromUtf8(name));
    }
    QTableWidget* Table() const { return Child<QTableWidget>("memoryTable"); }
    CEmulatedSampler& Sampler() const { return *t->Bus()->FirstSampler(); }

    static EmulatedSample Sample(uint32_t number, const std::string& name, uint32_t frames) {
        return kestrova::test::StoredMonoSample(number, name, frames, -1000, 7);
    }
    void Click(const char* button) {
        auto* b = Child<QPushButton>(button);
        QVERIFY(b != nullptr);
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool WaitIdle() {
        return QTest::qWaitFor([&] { return !Page()->IsBusy(); }, 10000);
    }
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < Table()->rowCount(); ++row)
            names << Table()->item(row, 0)->text() + " " + Table()->item(row, 1)->text();
        return names;
    }
    QString Status() const { return Child<QLabel>("memoryStatus")->text(); }
    void AddFault(FaultKind kind, FaultPoint point, uint32_t count = 0) {
        SamplerConfig config = Sampler().Config();
        SamplerFault fault;
        fault.kind = kind;
        fault.where.point = point;
        fault.count = count;
        config.faults.push_back(fault);
        Sampler().SetConfig(config);
    }
    void ClearFaults() {
        SamplerConfig config = Sampler().Config();
        config.faults.clear();
        Sampler().SetConfig(config);
    }
    bool Identified() const {
        return t->App()->GetSamplerSearch()->IsSamplerIdentified(*t->App()->GetScsiPort());
    }
    int RowOfNumber(uint32_t number) const {
        for (int row = 0; row < Table()->rowCount(); ++row)
            if (Table()->item(row, 0)->text() == QString::number(number)) return row;
        return -1;
    }
    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void SelectRows(std::initializer_list<int> rows) {
        Table()->clearSelection();
        for (int row : rows)
            Table()->selectionModel()->select(Table()->model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

  private slots:
    void init() {
        t = std::make_unique<SampleTransferTestApp>();
        QVERIFY(t->Start());
        chooser = std::make_shared<CScriptedFileChooser>();
        Page()->SetFolderChooser(chooser);
        out = std::make_unique<kestrova::test::TempDir>();
        Sampler().SetStoredSamples(
            {Sample(1, "Kick", 3000), Sample(2, "Snare", 1500), Sample(4, "Hat", 800)});
        // The tab after Sample Transfer, unlocked with it.
        QCOMPARE(t->Tabs()->tabText(CPageTabCtrl::SamplerMemoryPage), QString("Sampler Memory"));
        QVERIFY(t->Tabs()->isTabEnabled(CPageTabCtrl::SamplerMemoryPage));
        t->Tabs()->setCurrentIndex(CPageTabCtrl::SamplerMemoryPage);
    }
    void cleanup() {
        t.reset();
        out.reset();
    }

    // The table is one Tab stop (the arrows move between its cells), its rows as high as the transfer
    // list's; after Refresh the focus is where it was, not on a control further down.
    void theTableIsOneTabStopAndRefreshKeepsTheFocus() {
        Child<QPushButton>("btnMemoryRefresh")->setFocus();
        QTest::keyClick(Child<QPushButton>("btnMemoryRefresh"), Qt::Key_Space);
        QVERIFY(WaitIdle());
        QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare", "4 Hat"}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Child<QPushButton>("btnMemoryRefresh")));
        Table()->setFocus();
        Table()->setCurrentCell(0, 0);
        QTest::keyClick(Table(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != Table());
        QCOMPARE(Table()->verticalHeader()->defaultSectionSize(),
                 t->List()->verticalHeader()->defaultSectionSize());
    }

    void refreshShowsWhatTheSamplerHolds() {
        Click("btnMemoryRefresh");
        // While it runs the tabs are locked.
        QVERIFY(!t->App()->GetAllowSwitch() || !Page()->IsBusy());
        QVERIFY(WaitIdle());
        QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare", "4 Hat"}));
        QCOMPARE(Table()->item(0, 2)->text(), QString("3000 (0.07 s)"));
        QCOMPARE(Table()->item(0, 3)->text(), QString("44100 Hz"));
        QCOMPARE(Table()->item(0, 6)->text(), QString("60 C3"));
        QVERIFY(t->App()->GetAllowSwitch());
        QVERIFY(Child<QLabel>("memoryStatus")->text().contains("3 sample(s)"));
    }

    void receiveTwoIntoTheChosenFolder() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        SelectRows({0, 2});
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        Click("btnMemoryReceive");
        QVERIFY(WaitIdle());
        QVERIFY2(t->m_boxes->m_shown.isEmpty(), qPrintable(t->m_boxes->m_shown.value(0).text));
        QVERIFY(std::filesystem::exists(out->File("001 Kick.wav")));
        QVERIFY(std::filesystem::exists(out->File("004 Hat.wav")));
        QVERIFY(!std::filesystem::exists(out->File("002 Snare.wav")));
        // 44 bytes of header, the words, the smpl chunk of an unlooped sample, the root key chunk, and
        // the LIST/INFO chunk with INAM "Hat" and ISFT "Kestrova".
        QCOMPARE(std::filesystem::file_size(out->File("004 Hat.wav")),
                 uintmax_t(44 + 1600 + 8 + 36 + 12 + 8 + 4 + 12 + 18));
        QVERIFY(Child<QLabel>("memoryStatus")->text().contains("Received 2 sample(s)"));

        // Again: the existing files are named and the user says No, so only the third one comes.
        SelectRows({0, 1, 2});
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        t->m_boxes->m_answers << QMessageBox::No;
        Click("btnMemoryReceive");
        QVERIFY(WaitIdle());
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QVERIFY(t->m_boxes->m_shown[0].text.contains("001 Kick.wav"));
        QVERIFY(std::filesystem::exists(out->File("002 Snare.wav")));
    }

    void receiveWritesAnInstrumentUnlessTurnedOff() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        SelectRows({0, 2});
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        Click("btnMemoryReceive");
        QVERIFY(WaitIdle());
        // Named after its folder, mapping what arrived.
        const std::string sfz = out->File(std::filesystem::path(out->Path()).filename().string() + ".sfz");
        QVERIFY(std::filesystem::exists(sfz));
        QFile file(QString::fromStdString(sfz));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains("sample=001 Kick.wav\nregion_label=Kick\n"));
        QVERIFY(text.contains("sample=004 Hat.wav\n"));
        QVERIFY(text.contains("Its key ranges cannot be read over SMDI"));
        QVERIFY(Child<QLabel>("memoryStatus")->text().contains("Instrument: "));
        // The chooser says what the folder is for.
        QCOMPARE(chooser->m_folderCaptions.last(), QString("Receive 2 samples into the folder"));

        // Again into the same folder: the question says the instrument goes too.
        t->m_boxes->m_answers << QMessageBox::No;
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        Click("btnMemoryReceive");
        QVERIFY(WaitIdle());
        QVERIFY(!t->m_boxes->m_shown.isEmpty());
        const QString sfzName = QString::fromStdString(std::filesystem::path(sfz).filename().string());
        QVERIFY2(t->m_boxes->m_shown.last().text.contains("Replacing them replaces " + sfzName + " too"),
                 qPrintable(t->m_boxes->m_shown.last().text));
        t->m_boxes->m_shown.clear();

        std::filesystem::remove(sfz);
        Child<QCheckBox>("checkReceiveSfz")->setChecked(false);
        SelectRows({1});
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        Click("btnMemoryReceive");
        QVERIFY(WaitIdle());
        QVERIFY(std::filesystem::exists(out->File("002 Snare.wav")));
        QVERIFY(!std::filesystem::exists(sfz));
    }

    void deleteAsksNamingThemAndTheTableFollows() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        SelectRows({1});
        t->m_boxes->m_answers << QMessageBox::No;
        Click("btnMemoryDelete");
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QVERIFY(t->m_boxes->m_shown[0].text.contains("2  Snare"));
        QCOMPARE(Sampler().StoredSamples().size(), size_t(3)); // No deletes nothing

        t->m_boxes->m_answers << QMessageBox::Yes;
        Child<QPushButton>("btnMemoryDelete")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Child<QPushButton>("btnMemoryDelete"), Qt::Key_Space);
        QVERIFY(WaitIdle());
        QCOMPARE(Names(), (QStringList{"1 Kick", "4 Hat"}));
        QCOMPARE(Sampler().StoredSamples().size(), size_t(2));
        // The focus stays with the table's controls, not on a check box further down.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus == Table() || focus == Child<QPushButton>("btnMemoryDelete"),
                 qPrintable(focus ? focus->objectName() : QString("none")));
    }

    void renameInPlace() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        QTableWidgetItem* name = Table()->item(2, 1);
        Table()->editItem(name);
        auto* editor = Table()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "Open Hat");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(Child<QLabel>("memoryStatus")->text().contains("renamed"));
        QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare", "4 Open Hat"}));
        QCOMPARE(Sampler().StoredSamples()[2].name, std::string("Open Hat"));

        // A name the sampler cannot take is refused, and the cell shows the name it holds.
        Table()->item(0, 1)->setText("a name of twenty chars");
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QVERIFY(t->m_boxes->m_shown[0].text.contains("at most 16"));
        QCOMPARE(Table()->item(0, 1)->text(), QString("Kick"));
        QCOMPARE(Sampler().StoredSamples()[0].name, std::string("Kick"));
    }

    void aVanishedSamplerIsToldAndTheTabsComeBack() {
        SamplerConfig config = Sampler().Config();
        SamplerFault vanish;
        vanish.kind = FaultKind::Vanish;
        vanish.where.point = FaultPoint::HeaderRequest;
        config.faults.push_back(vanish);
        Sampler().SetConfig(config);
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QVERIFY(t->m_boxes->m_shown[0].text.contains("SCSI Error"));
        QVERIFY(!t->App()->GetSamplerSearch()->IsSamplerIdentified(*t->App()->GetScsiPort()));
    }

    // A Refresh that fails keeps the last whole table, says that reading failed and why, and from when
    // the table is.
    void aFailedRefreshKeepsTheLastTable() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        AddFault(FaultKind::Reject, FaultPoint::HeaderRequest);
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare", "4 Hat"}));
        QVERIFY2(Status().contains("Reading the sampler's memory failed"), qPrintable(Status()));
        QVERIFY2(Status().contains("rejected"), qPrintable(Status()));
        QVERIFY(!Status().contains("0 sample(s)"));
        QVERIFY(Child<QLabel>("memoryTableAge")->isVisible());
        QVERIFY(Child<QLabel>("memoryTableAge")->text().contains(QRegularExpression("as of \\d\\d:\\d\\d")));
        QCOMPARE(t->m_boxes->m_shown.size(), 1);

        // Read again whole: the mark goes.
        ClearFaults();
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        QVERIFY(!Child<QLabel>("memoryTableAge")->isVisible());
    }

    // A first Refresh that stalls after two samples (Wait for ever at the header of sample 3) shows both
    // while it still runs; Cancel keeps them, marked incomplete.
    void aStalledFirstRefreshShowsWhatItFoundSoFar() {
        SamplerFault stall;
        stall.kind = FaultKind::Wait;
        stall.count = 1000;
        stall.where.point = FaultPoint::HeaderRequestOf;
        stall.where.packet = 3;
        SamplerConfig config = Sampler().Config();
        config.faults.push_back(stall);
        Sampler().SetConfig(config);
        Click("btnMemoryRefresh");
        QVERIFY(QTest::qWaitFor([&] { return Status().contains("Sampler busy (Wait)"); }, 10000));
        QVERIFY(Page()->IsBusy());
        QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare"}));
        Click("btnMemoryCancel");
        QVERIFY(WaitIdle());
        QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare"}));
        QVERIFY(Child<QLabel>("memoryTableAge")->isVisible());
        QVERIFY2(Child<QLabel>("memoryTableAge")->text().startsWith("incomplete"),
                 qPrintable(Child<QLabel>("memoryTableAge")->text()));
    }

    // A sampler that answers Wait for ever: the page says so, Cancel says "Cancelled", and the next
    // Refresh, which finds the abandoned reply still owed, is cancelled as cleanly: no SCSI error, no
    // second Master Identify refused, the sampler still the one found.
    void cancelOnAStalledRefresh() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        AddFault(FaultKind::Wait, FaultPoint::HeaderRequest, 1000);
        for (int round = 0; round < 2; ++round) {
            Click("btnMemoryRefresh");
            QVERIFY(QTest::qWaitFor([&] { return Status().contains("Sampler busy (Wait)"); }, 10000));
            QVERIFY(Status().contains("of at most 30"));
            QCOMPARE(Child<QProgressBar>("memoryProgress")->format(), QString("Sampler busy (Wait)"));
            Click("btnMemoryCancel");
            QVERIFY(WaitIdle());
            QVERIFY2(Status().startsWith("Cancelled"), qPrintable(Status()));
            QVERIFY2(t->m_boxes->m_shown.isEmpty(), qPrintable(t->m_boxes->m_shown.value(0).text));
            QVERIFY(Identified());
            QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare", "4 Hat"}));
            QVERIFY(Sampler().ReplyWaiting());
        }
        // Only the first Master Identify of the second Refresh met the owed reply; none was sent after it.
        const auto problems = Sampler().Problems();
        QCOMPARE(std::count_if(problems.begin(), problems.end(),
                               [](const std::string& p) {
                                   return p.find("SEND while a reply is waiting") != std::string::npos;
                               }),
                 std::ptrdiff_t(1));
    }

    // Closing the window while the page works asks first, as during a batch; No keeps it working.
    void closingDuringAReceiveAsks() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        AddFault(FaultKind::Wait, FaultPoint::AnyNextPacket, 1000);
        SelectRows({0});
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        Click("btnMemoryReceive");
        QVERIFY(Page()->IsBusy());
        t->m_boxes->m_answers << QMessageBox::No;
        t->Window()->close();
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QCOMPARE(t->m_boxes->m_shown[0].icon, QMessageBox::Question);
        QVERIFY2(t->m_boxes->m_shown[0].text.contains("received from the sampler"),
                 qPrintable(t->m_boxes->m_shown[0].text));
        QVERIFY(t->Window()->isVisible());
        QVERIFY(Page()->IsBusy());
        Click("btnMemoryCancel");
        QVERIFY(WaitIdle());

        // Nothing runs: closing asks nothing.
        t->Window()->close();
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QVERIFY(!t->Window()->isVisible());
    }

    // After a batch the table may be stale: it says from when it is and is read again when shown.
    void theTableIsReadAgainAfterABatch() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        t->Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
        t->Page()->AddFiles({t->MakeWav("a.wav"), t->MakeWav("b.wav")});
        t->Page()->Numbering()->SetMode(CTransferNumbering::AfterLast);
        QSignalSpy finished(t->Page(), &CSampleTransferPage::transferFinished);
        QTest::mouseClick(t->Page()->findChild<QPushButton*>("btnTransfer"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(Table()->rowCount(), 3);
        QVERIFY(Child<QLabel>("memoryTableAge")->text().contains(QRegularExpression("as of \\d\\d:\\d\\d")));
        t->Tabs()->setCurrentIndex(CPageTabCtrl::SamplerMemoryPage);
        QVERIFY(Child<QLabel>("memoryTableAge")->isVisible() || Page()->IsBusy());
        QVERIFY(QTest::qWaitFor([&] { return Table()->rowCount() == 5 && !Page()->IsBusy(); }, 10000));
        QCOMPARE(Names(), (QStringList{"1 Kick", "2 Snare", "4 Hat", "5 a", "6 b"}));
        QVERIFY(!Child<QLabel>("memoryTableAge")->isVisible());
    }

    // The name editor takes at most 16 characters and makes them what the sampler shows, as the
    // transfer list's editor does; nothing typed is thrown away afterwards with a message.
    void theNameEditorTakesWhatTheSamplerTakes() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        struct Case {
            const char* typed;
            const char* held;
        };
        const Case cases[] = {{"A twenty-four char name!", "A twenty-four ch"}, {"Café Noir", "Cafe Noir"}};
        for (const Case& c : cases) {
            // The editor of the last round goes first, so that the one found is this round's.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Table()->editItem(Table()->item(0, 1));
            auto* editor = Table()->findChild<QLineEdit*>();
            QVERIFY(editor != nullptr);
            editor->selectAll();
            // Key clicks carry Latin-1 only; the accent comes as typed text.
            const QString typed = QString::fromUtf8(c.typed);
            if (typed.toLatin1() == QByteArray(c.typed))
                QTest::keyClicks(editor, typed);
            else
                editor->insert(typed);
            QVERIFY(editor->text().size() <= 16);

            QTest::keyClick(editor, Qt::Key_Return);
            // The delegate takes the edit on the next turn of the event loop.
            QVERIFY(QTest::qWaitFor(
                [&] { return Sampler().StoredSamples()[0].name == c.held && !Page()->IsBusy(); }, 10000));
            // It says the name the sampler holds, accents folded.
            QVERIFY2(Status().contains(QString("renamed: it is now \"%1\"").arg(QString::fromUtf8(c.held))),
                     qPrintable(Status()));
            QVERIFY2(t->m_boxes->m_shown.isEmpty(), qPrintable(t->m_boxes->m_shown.value(0).text));
            QCOMPARE(QString::fromStdString(Sampler().StoredSamples()[0].name), QString::fromUtf8(c.held));
            QCOMPARE(Table()->item(0, 1)->text(), QString::fromUtf8(c.held));
        }
    }

    // Sorting by any column by value; the rows keep their samples, so Delete (the key) deletes the
    // sample shown in the chosen row.
    void sortingAndTheDeleteKey() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        QTest::mouseClick(Table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(Table()->horizontalHeader()->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(Names(), (QStringList{"4 Hat", "2 Snare", "1 Kick"})); // 800, 1500, 3000 frames
        Table()->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(Names(), (QStringList{"4 Hat", "1 Kick", "2 Snare"}));
        Table()->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(Names(), (QStringList{"4 Hat", "2 Snare", "1 Kick"}));

        Table()->sortByColumn(1, Qt::AscendingOrder);
        SelectRows({1}); // Kick
        Table()->setFocus();
        t->m_boxes->m_answers << QMessageBox::Yes;
        QTest::keyClick(Table(), Qt::Key_Delete);
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QVERIFY(t->m_boxes->m_shown[0].text.contains("1  Kick"));
        QVERIFY(WaitIdle());
        QCOMPARE(Names(), (QStringList{"4 Hat", "2 Snare"}));
        std::vector<uint32_t> held;
        for (const auto& s : Sampler().StoredSamples())
            held.push_back(s.number);
        QCOMPARE(held, (std::vector<uint32_t>{2, 4}));
    }

    // Fine tune and loop have columns of their own.
    void fineTuneAndLoopColumns() {
        EmulatedSample looped = Sample(3, "Pad", 5000);
        looped.loopControl = 0;
        looped.loopStart = 1000;
        looped.loopEnd = 4999;
        looped.fraction = 50;
        EmulatedSample flat = Sample(5, "Flat", 900);
        flat.fraction = -25;
        Sampler().SetStoredSamples({Sample(1, "Kick", 3000), looped, flat});
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        QStringList headers;
        for (int c = 0; c < Table()->columnCount(); ++c)
            headers << Table()->horizontalHeaderItem(c)->text();
        QVERIFY(headers.contains("Fine Tune"));
        QVERIFY(headers.contains("Loop"));
        const int fine = int(headers.indexOf("Fine Tune")), loop = int(headers.indexOf("Loop"));
        QCOMPARE(Table()->item(RowOfNumber(3), fine)->text(), QString("+50 ct"));
        QCOMPARE(Table()->item(RowOfNumber(5), fine)->text(), QString("-25 ct"));
        QCOMPARE(Table()->item(RowOfNumber(1), fine)->text(), QString("0 ct"));
        QCOMPARE(Table()->item(RowOfNumber(3), loop)->text(), QString("1000-4999"));
        QCOMPARE(Table()->item(RowOfNumber(1), loop)->text(), QString("none"));
        QCOMPARE(Table()->item(RowOfNumber(3), 6)->text(), QString("60 C3")); // the root key alone
    }

    // "time left" is written as minutes and seconds, as on the transfer page.
    void timeLeftInMinutesAndSeconds() {
        Sampler().SetStoredSamples({Sample(1, "Long", 40000)});
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        AddFault(FaultKind::Wait, FaultPoint::AnyNextPacket, 1);
        SelectRows({0});
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        Click("btnMemoryReceive");
        QVERIFY(QTest::qWaitFor([&] { return Status().contains(" left"); }, 15000));
        QVERIFY2(Status().contains(QRegularExpression("\\b\\d+:\\d\\d left")), qPrintable(Status()));
        QVERIFY2(!Status().contains(QRegularExpression("\\d s left")), qPrintable(Status()));
        Click("btnMemoryCancel");
        QVERIFY(WaitIdle());
    }

    // Dragging rows out starts receiving them into a folder of our own; the drop target's ask for the
    // file URLs waits for the rest, and the file manager moves or copies them from there.
    void draggingSamplesOutReceivesThemForTheDrop() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        SelectRows({0, 2});
        std::unique_ptr<QMimeData> data(Page()->MakeDragData());
        QVERIFY(data != nullptr);
        QVERIFY(data->hasUrls());
        const QList<QUrl> urls = data->urls(); // the drop
        QCOMPARE(urls.size(), 2);
        QCOMPARE(urls[0].fileName(), QString("001 Kick.wav"));
        QCOMPARE(urls[1].fileName(), QString("004 Hat.wav"));
        for (const QUrl& url : urls) {
            QVERIFY(url.isLocalFile());
            QVERIFY(std::filesystem::exists(url.toLocalFile().toStdString()));
        }
        QVERIFY(WaitIdle());
        QVERIFY2(Status().contains("Received 2 sample(s) for the drag"), qPrintable(Status()));
        // The bytes are those a Receive into a folder writes.
        chooser->m_folderAnswers << QString::fromStdString(out->Path());
        Click("btnMemoryReceive");
        QVERIFY(WaitIdle());
        QVERIFY(FileBytes(urls[1].toLocalFile().toStdString()).size() > 1600); // the 800 frames at least
        QCOMPARE(FileBytes(urls[1].toLocalFile().toStdString()), FileBytes(out->File("004 Hat.wav")));
        // Asked again (drop targets ask more than once), the same files, not a second receive.
        const size_t messages = Sampler().MessagesReceived().size();
        QCOMPARE(data->urls(), urls);
        QCOMPARE(Sampler().MessagesReceived().size(), messages);
    }

    // A drag dropped nowhere cancels its receive.
    void aDragDroppedNowhereCancelsItsReceive() {
        Click("btnMemoryRefresh");
        QVERIFY(WaitIdle());
        AddFault(FaultKind::Wait, FaultPoint::AnyNextPacket, 1000);
        SelectRows({0});
        std::unique_ptr<QMimeData> data(Page()->MakeDragData());
        QVERIFY(data != nullptr);
        QVERIFY(Page()->IsBusy());
        static_cast<CMemoryTable*>(Table())->m_dragEnded(Qt::IgnoreAction);
        QVERIFY(WaitIdle());
        QVERIFY2(Status().startsWith("Cancelled"), qPrintable(Status()));
        QVERIFY(data->urls().isEmpty());
    }

    // On the Sample Transfer page: after the last sample the sampler holds, so nothing it holds is replaced.
    void transferAfterTheLastSample() {
        t->Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
        t->Page()->AddFiles({t->MakeWav("a.wav"), t->MakeWav("b.wav")});
        t->Page()->Numbering()->SetMode(CTransferNumbering::AfterLast);
        QSignalSpy finished(t->Page(), &CSampleTransferPage::transferFinished);
        QTest::mouseClick(t->Page()->findChild<QPushButton*>("btnTransfer"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        std::vector<std::pair<uint32_t, std::string>> held;
        for (const auto& s : Sampler().StoredSamples())
            held.emplace_back(s.number, s.name);
        std::sort(held.begin(), held.end());
        QCOMPARE(held, (std::vector<std::pair<uint32_t, std::string>>{
                           {1, "Kick"}, {2, "Snare"}, {4, "Hat"}, {5, "a"}, {6, "b"}}));
    }

    // "after the last sample" shows how the lookup goes, with Cancel; Esc cancels it, nothing is sent.
    void theAfterLastLookupShowsProgressAndCancels() {
        t->Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
        t->Page()->AddFiles({t->MakeWav("a.wav")});
        t->Page()->Numbering()->SetMode(CTransferNumbering::AfterLast);
        AddFault(FaultKind::Wait, FaultPoint::HeaderRequest, 1000);
        QTest::mouseClick(t->Page()->findChild<QPushButton*>("btnTransfer"), Qt::LeftButton);
        auto* cancel = t->Page()->findChild<QPushButton*>("btnCancel");
        QVERIFY(t->Page()->Numbering()->IsResolving());
        QVERIFY(cancel->isVisible());
        QVERIFY(cancel->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return t->Page()->Status().contains("Sampler busy (Wait)"); }, 10000));
        // Closing meanwhile asks, as during the batch itself.
        t->m_boxes->m_answers << QMessageBox::No;
        t->Window()->close();
        QCOMPARE(t->m_boxes->m_shown.size(), 1);
        QVERIFY(t->m_boxes->m_shown[0].text.contains("being sent"));
        t->m_boxes->m_shown.clear();
        QVERIFY(t->Window()->isVisible());
        QTest::keyClick(cancel, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !t->Page()->Numbering()->IsResolving(); }, 10000));
        QVERIFY2(t->Page()->Status().contains("Cancelled"), qPrintable(t->Page()->Status()));
        QVERIFY(t->m_boxes->m_shown.isEmpty());
        QVERIFY(!cancel->isVisible());
        QVERIFY(t->Page()->findChild<QPushButton*>("btnTransfer")->isEnabled());
        QVERIFY(t->App()->GetAllowSwitch());
        QCOMPARE(Sampler().StoredSamples().size(), size_t(3));
    }
};

QTEST_MAIN(SamplerMemoryPageTest)
#include "samplermemory_page_test.moc"
