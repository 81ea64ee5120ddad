// The main window: title, menu, size, and the page lock of the tab view.
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <sys/stat.h>

#include "RecordingMessageBox.h"
#include "UiTestApp.h"
#include "emulator/CEmulatedBus.h"
#include "emulator/SampleMemoryFolder.h"
#include "scsi/CScsiPort.h"
#include "ui/app/CWorkerThread.h"
#include "ui/dialogs/CFeedbackDialog.h"
#include "ui/dialogs/CVersionDialog.h"
#include "ui/pages/preferences/CPreferencesPage.h"

namespace {

// Sends a real mouse click to the middle of the tab, so it goes through the same handling as a
// user's click. Calling setCurrentIndex() would go round that and say nothing about refused
// clicks.
void ClickTab(CPageTabCtrl* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// Returns false when the button is missing or the search is still running when qWaitFor() gives
// up. True means only that the search has ended, not that it found a sampler, so callers check the
// lock themselves.
bool SearchAndWait(UiTestApp& t) {
    auto* button = t.Find<QPushButton>("searchButton");
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor([&] { return !t.Find<CPreferencesPage>("preferencesPage")->IsSearching(); });
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void frameHasTitleMenuAndNoBars();
    void onlyPreferencesAtStart_data();
    void onlyPreferencesAtStart();
    void successfulSearchUnlocksTabsAndMovesFocus();
    void lockDuringTransferRefusesClicksUntilItEnds();
    void failedSearchAfterSuccessLocksAgain();
    void menuOpensVersionAndFeedback();
    void exitWithoutSearchEndsCleanly();
    void emulateOptions_data();
    void emulateOptions();
    void emulatedMemoryFolderIsKeptWhole();
    void emulatedMemoryIsKeptAfterEachOperation();
    void settingsFifoNeitherBlocksNorIsTouched();
    void emulatedBusDumpIsWrittenAtExit();
};

void MainWindowTest::frameHasTitleMenuAndNoBars() {
    UiTestApp t;
    QVERIFY(t.Start());
    CMainFrame* w = t.Window();
    QCOMPARE(w->windowTitle(), QString("Kestrova - SCSI Sample Batch Transfer over SMDI/SPTI"));
    QVERIFY(w->findChildren<QToolBar*>().isEmpty());
    QVERIFY(w->findChild<QStatusBar*>() == nullptr);

    QStringList menus;
    for (QAction* menu : w->menuBar()->actions()) {
        QStringList items;
        for (QAction* item : menu->menu()->actions())
            items << item->text();
        menus << menu->text() + "/" + items.join("|");
    }
    // One language, and an Alt key for every menu and item.
    QCOMPARE(menus, (QStringList{"&File/&Open Instrument...|&Save Instrument|Save Instrument &As...||&Quit",
                                 "&Edit/&Undo|&Redo", "Bu&g Report/&Send", "&?/&Keys|Version Inf&o"}));

    QStringList tabs;
    for (int i = 0; i < t.Tabs()->count(); ++i)
        tabs << t.Tabs()->tabText(i);
    QCOMPARE(tabs, (QStringList{"Preferences", "Sample Transfer", "Sampler Memory", "Donate"}));

    // Resizable down to a small screen's size, and opened fully on the screen.
    QVERIFY(w->maximumSize().width() > w->minimumSize().width());
    QVERIFY(w->minimumSize().width() <= 800 && w->minimumSize().height() <= 600);
    QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
}

// The table has no row for Preferences, the one page that is open while the view is locked.
void MainWindowTest::onlyPreferencesAtStart_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("Sample Transfer") << int(CPageTabCtrl::SampleTransferPage);
    QTest::newRow("Sampler Memory") << int(CPageTabCtrl::SamplerMemoryPage);
    QTest::newRow("Donate") << int(CPageTabCtrl::DonatePage);
}

void MainWindowTest::onlyPreferencesAtStart() {
    QFETCH(int, tab);
    UiTestApp t;
    QVERIFY(t.Start());
    CPageTabCtrl* tabs = t.Tabs();
    QCOMPARE(tabs->currentIndex(), int(CPageTabCtrl::PreferencesPage));
    QVERIFY(!tabs->m_bAllowSwitch);

    ClickTab(tabs, tab);
    // The arrow key acts on the tab bar, so the bar gets the focus first. Together with Ctrl+Tab
    // and Ctrl+PageDown this tries the keyboard ways to another page, which the lock must refuse
    // just like the click.
    tabs->tabBar()->setFocus();
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(tabs, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), int(CPageTabCtrl::PreferencesPage));
    QVERIFY(tabs->widget(CPageTabCtrl::PreferencesPage)->isVisible());
    // The index alone could be right while the wrong page is on screen, so the visibility of both
    // pages is checked as well.
    QVERIFY(!tabs->widget(tab)->isVisible());
}

void MainWindowTest::successfulSearchUnlocksTabsAndMovesFocus() {
    UiTestApp t;
    QVERIFY(t.Start());
    QVERIFY(SearchAndWait(t));
    CPageTabCtrl* tabs = t.Tabs();
    QVERIFY(tabs->m_bAllowSwitch);

    ClickTab(tabs, CPageTabCtrl::SampleTransferPage);
    QCOMPARE(tabs->currentIndex(), int(CPageTabCtrl::SampleTransferPage));
    QWidget* page = tabs->widget(CPageTabCtrl::SampleTransferPage);
    // The focus may move after the page has changed, so the check waits for it. isAncestorOf() is
    // false for the page itself, so the focus must land on a widget inside it.
    QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));

    // A click on the tab that is already open must change nothing, and must not stop the next
    // switch either.
    ClickTab(tabs, CPageTabCtrl::SampleTransferPage);
    QCOMPARE(tabs->currentIndex(), int(CPageTabCtrl::SampleTransferPage));
    ClickTab(tabs, CPageTabCtrl::DonatePage);
    QCOMPARE(tabs->currentIndex(), int(CPageTabCtrl::DonatePage));
}

void MainWindowTest::lockDuringTransferRefusesClicksUntilItEnds() {
    UiTestApp t;
    QVERIFY(t.Start());
    QVERIFY(SearchAndWait(t));
    CPageTabCtrl* tabs = t.Tabs();
    ClickTab(tabs, CPageTabCtrl::SampleTransferPage);

    // Set while Sample Transfer is open, so this differs from the lock at the start: the view must
    // stay on the page it is on and not fall back to Preferences.
    t.App()->SetAllowSwitch(false); // what the transfer page does while a batch runs
    ClickTab(tabs, CPageTabCtrl::PreferencesPage);
    ClickTab(tabs, CPageTabCtrl::DonatePage);
    QCOMPARE(tabs->currentIndex(), int(CPageTabCtrl::SampleTransferPage));
    QVERIFY(!t.App()->GetAllowSwitch());

    t.App()->SetAllowSwitch(true);
    ClickTab(tabs, CPageTabCtrl::PreferencesPage);
    QCOMPARE(tabs->currentIndex(), int(CPageTabCtrl::PreferencesPage));
}

void MainWindowTest::failedSearchAfterSuccessLocksAgain() {
    std::string error;
    auto withSampler = CEmulatedBus::Create("0:5=A3000", error);
    auto diskOnly = CEmulatedBus::Create("0:0=disk", error);
    // A pointer to a pointer: the factory reads the inner one each time it is called, so assigning
    // to *current swaps the bus for the next search without touching the running program.
    auto current = std::make_shared<std::shared_ptr<IScsiDriver>>(withSampler);
    UiTestApp t;
    t.m_driverFactory = [current] { return *current; };
    QVERIFY(t.Start());
    QVERIFY(SearchAndWait(t));
    QVERIFY(t.Tabs()->m_bAllowSwitch);

    // The sampler is switched off: the next search finds only the disk, and the pages that would send to
    // the old address close again.
    *current = diskOnly;
    QVERIFY(SearchAndWait(t));
    QVERIFY(!t.Tabs()->m_bAllowSwitch);
    // The port object itself remains after the second search, but no device is selected in it. A
    // null check would therefore not tell the two states apart.
    QVERIFY(t.App()->GetScsiPort()->HasNoCurrentDevice());
    ClickTab(t.Tabs(), CPageTabCtrl::SampleTransferPage);
    QCOMPARE(t.Tabs()->currentIndex(), int(CPageTabCtrl::PreferencesPage));
}

void MainWindowTest::menuOpensVersionAndFeedback() {
    UiTestApp t;
    QVERIFY(t.Start());
    // trigger() has to return while the dialog is still open. If the menu command waited for the
    // dialog to close, the lines that inspect and close it would not be reached.
    t.Window()->findChild<QAction*>("actionAbout")->trigger();
    QTRY_VERIFY(qobject_cast<CVersionDialog*>(QApplication::activeModalWidget()) != nullptr);
    auto* version = qobject_cast<CVersionDialog*>(QApplication::activeModalWidget());
    QCOMPARE(version->findChild<QLabel*>("versionLabel")->text(),
             QString("Kestrova Version: 1, 1, 3, 0 Beta"));
    QTest::keyClick(version, Qt::Key_Escape);
    // Waits until the first dialog is gone, so that the next search for the active modal window
    // can't pick it up again.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

    t.Window()->findChild<QAction*>("actionFeedback")->trigger();
    QTRY_VERIFY(qobject_cast<CFeedbackDialog*>(QApplication::activeModalWidget()) != nullptr);
    auto* feedback = QApplication::activeModalWidget();
    QTest::mouseClick(feedback->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

void MainWindowTest::exitWithoutSearchEndsCleanly() {
    UiTestApp t;
    QVERIFY(t.Start());
    // The port is created by the first search, so leaving without one means that shutting down has
    // to cope with a null port.
    QVERIFY(t.App()->GetScsiPort() == nullptr);
    t.Window()->findChild<QAction*>("actionExit")->trigger();
    QTRY_VERIFY(!t.Window()->isVisible());
    t.Stop();
}

// The error column holds only the start of the message. For a wrong description it ends after the
// colon, and the detail that follows is left open. An empty entry means that the program must
// start.
void MainWindowTest::emulateOptions_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("dump");
    QTest::addColumn<QString>("error");
    QTest::newRow("lone sampler") << "A3000"
                                  << ""
                                  << "";
    QTest::newRow("unknown model") << "0:5=A9000"
                                   << ""
                                   << "the --emulate description \"0:5=A9000\" is wrong: ";
    QTest::newRow("dump without bus")
        << ""
        << "out"
        << "--emulate-dump needs --emulate: only the emulated sampler can show what "
           "it received";
    // --emulate "" must not fall back to the real bus.
    QTest::newRow("empty bus") << ""
                               << ""
                               << "the --emulate description \"\" is wrong: the description names no device";
}

void MainWindowTest::emulateOptions() {
    QFETCH(QString, bus);
    QFETCH(QString, dump);
    QFETCH(QString, error);
    QTemporaryDir dir;
    KestrovaAppOptions options;
    options.emulateBus = bus;
    // The bus text is empty in two rows that mean different things: in one the option was not
    // given, in the other it was given with no value. Only the row's name tells them apart, so the
    // flag is derived from it.
    options.emulateGiven = !bus.isEmpty() || QByteArray(QTest::currentDataTag()) == "empty bus";
    options.emulateDumpDir = dump.isEmpty() ? QString() : dir.filePath(dump);
    options.settingsFile = dir.filePath("kestrova.ini");
    CKestrovaApp app(options);
    QCOMPARE(app.Init(), error.isEmpty());
    if (error.isEmpty())
        QVERIFY(app.IsEmulated() && app.StartError().isEmpty());
    else
        QVERIFY2(app.StartError().startsWith(error), qPrintable(app.StartError()));
}

namespace {

// A two-word sample for the memory folder's tests.
EmulatedSample TwoWordSample(uint32_t number, const std::string& name) {
    EmulatedSample s;
    s.number = number;
    s.bits = 16;
    s.channels = 1;
    s.period = 22675;
    s.length = 2;
    s.loopEnd = 2;
    s.loopControl = 1;
    s.name = name;
    s.words = {1, 2};
    return s;
}

} // namespace

// The desktop program holds the memory folder while it runs, and refuses a description with fewer numbers
// than the folder holds (the save at the end would erase the others).
void MainWindowTest::emulatedMemoryFolderIsKeptWhole() {
    QTemporaryDir dir;
    const QString memory = dir.filePath("memory");
    const EmulatedSample s = TwoWordSample(9, "nine");
    std::string error;
    QVERIFY(SaveSampleMemory({s}, memory.toStdString(), error));
    auto start = [&](const QString& bus) {
        KestrovaAppOptions options;
        options.emulateBus = bus;
        options.emulateGiven = true;
        options.emulateMemoryDir = memory;
        options.settingsFile = dir.filePath("kestrova.ini");
        return std::make_unique<CKestrovaApp>(options);
    };
    auto tooFew = start("0:5=A3000+samples=8");
    QVERIFY(!tooFew->Init());
    QVERIFY2(tooFew->StartError().contains("samples=9"), qPrintable(tooFew->StartError()));
    tooFew.reset();
    auto first = start("0:5=A3000+samples=16");
    QVERIFY2(first->Init(), qPrintable(first->StartError()));
    auto second = start("0:5=A3000+samples=16");
    QVERIFY(!second->Init());
    QVERIFY2(second->StartError().contains("is in use by process"), qPrintable(second->StartError()));
    std::vector<EmulatedSample> loaded;
    QVERIFY(LoadSampleDump(memory.toStdString(), loaded, error));
    QCOMPARE(loaded.size(), size_t(1));
}

// Each operation's change is in the folder when the operation ends, not only when the program does (a
// kill then loses nothing); a save that fails is shown in the window.
void MainWindowTest::emulatedMemoryIsKeptAfterEachOperation() {
    QTemporaryDir dir;
    const QString memory = dir.filePath("memory");
    const EmulatedSample s = TwoWordSample(3, "three");
    KestrovaAppOptions options;
    options.emulateBus = "0:5=A3000+samples=16";
    options.emulateGiven = true;
    options.emulateMemoryDir = memory;
    options.settingsFile = dir.filePath("kestrova.ini");
    auto boxes = std::make_shared<CRecordingMessageBox>();
    options.messageBox = boxes;
    CKestrovaApp app(options);
    QVERIFY2(app.Init(), qPrintable(app.StartError()));
    CEmulatedSampler* sampler = app.GetEmulatedBus()->FirstSampler();
    CWorkerThread worker;
    auto run = [&](const std::vector<EmulatedSample>& samples) {
        QVERIFY(worker.Run([&, samples] { sampler->SetStoredSamples(samples); }));
        QTRY_VERIFY(!worker.IsRunning());
    };
    run({s});
    std::vector<EmulatedSample> loaded;
    std::string error;
    QVERIFY(LoadSampleDump(memory.toStdString(), loaded, error));
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded[0].name, std::string("three"));
    QVERIFY(boxes->m_shown.isEmpty());
    // The manifest's temporary name taken by a folder: the next save fails, and says so.
    QVERIFY(QDir().mkpath(memory + "/.manifest.json.tmp/in the way"));
    run({});
    QCOMPARE(boxes->m_shown.size(), qsizetype(1));
    QVERIFY2(boxes->m_shown[0].text.contains("could not be kept"), qPrintable(boxes->m_shown[0].text));
    QVERIFY(LoadSampleDump(memory.toStdString(), loaded, error));
    QCOMPARE(loaded.size(), size_t(1));
    QVERIFY(QDir(memory + "/.manifest.json.tmp").removeRecursively());
}

// A FIFO where the settings file should be: the program starts and ends without reading it (that would
// block), keeps the window's values elsewhere, and leaves the FIFO as it was.
void MainWindowTest::settingsFifoNeitherBlocksNorIsTouched() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("kestrova.ini");
    // mkfifo() returns 0 on success. Opening such a file for reading waits until someone opens it
    // for writing, and nobody does here, so a program that read it would hang at this point.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        KestrovaAppOptions options;
        options.emulateBus = "0:5=A3000";
        options.emulateGiven = true;
        options.settingsFile = fifo;
        CKestrovaApp app(options);
        QVERIFY(app.Init());
        app.CreateMainWindow()->show();
        app.QtSettings().setValue("Window/Test", 1);
        QCOMPARE(app.QtSettings().value("Window/Test").toInt(), 1);
        // The value can be written and read back although the given path is unusable, so it must
        // be kept in another file.
        QVERIFY(app.QtSettings().fileName() != fifo);
        // The window is closed and the program destroyed before the check below, so anything it
        // saves on the way out has happened by then.
        app.CreateMainWindow()->close();
    }
    struct stat st {};
    // stat() looks at the file without opening it, so the check itself can't block. The type test
    // would also notice a FIFO that had been replaced by an ordinary settings file.
    QCOMPARE(stat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void MainWindowTest::emulatedBusDumpIsWrittenAtExit() {
    QTemporaryDir dir;
    const QString dumpDir = dir.filePath("received");
    {
        KestrovaAppOptions options;
        options.emulateBus = "0:5=A3000";
        options.emulateDumpDir = dumpDir;
        options.settingsFile = dir.filePath("kestrova.ini");
        CKestrovaApp app(options);
        QVERIFY(app.Init());
        app.CreateMainWindow()->show();
        // While the program runs there is no manifest yet. The end of the block destroys the
        // program, and that must create the folder and write the file.
        QVERIFY(!QFileInfo::exists(dumpDir + "/manifest.json"));
    }
    QVERIFY(QFileInfo::exists(dumpDir + "/manifest.json"));
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
