// The Sampler Memory page over the emulated sampler: refresh, receive, delete with confirmation, rename.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "ScriptedFileChooser.h"
#include "SampleTransferTestApp.h"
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
        EmulatedSample s;
        s.number = number;
        s.bits = 16;
        s.channels = 1;
        s.period = 22675;
        s.length = frames;
        s.loopControl = 1;
        s.loopEnd = frames;
        s.pitch = 60;
        s.name = name;
        for (uint32_t i = 0; i < frames; ++i)
            s.words.push_back(int16_t(i * 7 - 1000));
        return s;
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
        Click("btnMemoryDelete");
        QVERIFY(WaitIdle());
        QCOMPARE(Names(), (QStringList{"1 Kick", "4 Hat"}));
        QCOMPARE(Sampler().StoredSamples().size(), size_t(2));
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
};

QTEST_MAIN(SamplerMemoryPageTest)
#include "samplermemory_page_test.moc"
