// The Preferences page over the emulated bus: search, verification of the remembered sampler, the texts
// and pictures per model, failures in words, the Ctrl listing, and hostile settings.
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FakeSysfs.h"
#include "UiTestApp.h"
#include "emulator/CEmulatedBus.h"
#include "scsi/CScsiPort.h"
#include "scsi/NullScsiDriver.h"
#include "ui/pages/preferences/CPreferencesPage.h"
#include "ui/widgets/CStaticLink.h"

namespace {

// Drives the Preferences page through the widgets a user touches, then checks the labels, the
// boxes, the opened files and the settings left behind. A test builds a UiTestApp, swaps the bus,
// driver factory or settings where it needs to before Start(), and usually presses the search
// button through Page. The search runs on its own thread, so its result reaches the labels only
// while the test keeps the event loop turning. Stored values are read from the ini after Stop().
// The two buses below replace the emulated one where a device must refuse access or a search must
// be held halfway.
const QString kSearchCaption = "Search SCSI for Yamaha A3000/A4000/A5000 Sampler";
// The button carries this caption whenever the model label reads "Not Verified", and that includes
// the time after a first search that found nothing.
const QString kVerifyCaption = "Verify Yamaha A3000/A4000/A5000 Sampler";
// %1 takes "Ax000" while no model is known and the short name, such as "A4000", once one was
// found.
const QString kFix = "Fix %1 SMDI Bug: Last 4 samples not transmitted if whole range is not looped.";

// A bus whose only device this user may not open.
class LockedBus : public IScsiDriver {
  public:
    // Adapter 0 is the only one that opens, so the single device listed below is the whole bus.
    bool OpenAdapter(uint8_t adapter) override { return adapter == 0; }
    bool ListDevices(uint8_t, std::vector<ScsiDeviceInfo>& out) override {
        ScsiDeviceInfo info;
        info.target = 5;
        info.node = "/dev/sg3";
        info.accessible = false;
        // Two tests look for parts of this text: the advice must contain "add yourself to the
        // group disk" and the device list "group disk". Reword it and both must follow.
        info.accessError = "permission denied on /dev/sg3: add yourself to the group disk "
                           "(sudo usermod -aG disk $USER) and log in again";
        out.push_back(info);
        // Listing succeeds even though the device is closed to the user: the refusal belongs to
        // the device entry, not to the adapter.
        return true;
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo&, const ScsiCommand&) override {
        ScsiCommandResult result;
        // 13 is EACCES on Linux, in keeping with the error text.
        result.osError = 13;
        result.errorText = "permission denied on /dev/sg3";
        return result;
    }
};

// The emulated bus, but every command waits until the test opens the gate: a search that takes its time.
class GatedBus : public IScsiDriver {
  public:
    GatedBus() {
        std::string error;
        m_bus = CEmulatedBus::Create("0:5=A3000", error);
    }
    // The flag changes under the mutex, so an Execute() that has just tested it cannot fall asleep
    // and miss the wake-up. The gate never shuts again: one call releases the waiting command and
    // lets later ones straight through.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Opening and listing pass without waiting; only commands are held. The tests call Start()
    // while the gate is still shut, so start-up must not have to wait for a command.
    bool OpenAdapter(uint8_t adapter) override { return m_bus->OpenAdapter(adapter); }
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override {
        return m_bus->ListDevices(adapter, out);
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping and after each wake-up, so a command sent after
        // Open() does not wait at all. wait() gives up the mutex while it sleeps, otherwise Open()
        // could never take it.
        m_changed.wait(lock, [this] { return m_open; });
        return m_bus->Execute(device, command);
    }

  private:
    std::shared_ptr<CEmulatedBus> m_bus;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex.
    bool m_open = false;
};

// Looks up each widget by object name at every call and keeps no pointer to it, so one Page goes
// on working after the app was stopped and started again, when earlier widget pointers would be
// stale.
class Page {
  public:
    explicit Page(UiTestApp& t) : t(t) {}
    CPreferencesPage* page() const { return t.Find<CPreferencesPage>("preferencesPage"); }
    QPushButton* button() const { return t.Find<QPushButton>("searchButton"); }
    QString model() const { return t.Find<QLabel>("modelLabel")->text(); }
    QString detection() const { return t.Find<QLabel>("detectionLabel")->text(); }
    // The label's "resource" property names the picture it shows; comparing that path is simpler
    // than comparing pixels.
    QString icon() const { return t.Find<QLabel>("stateIcon")->property("resource").toString(); }
    QString picture() const { return t.Find<QLabel>("bulkProtectPicture")->property("resource").toString(); }
    QString group() const { return t.Find<QGroupBox>("modelGroup")->title(); }
    QCheckBox* fix() const { return t.Find<QCheckBox>("fixCheckBox"); }
    QLabel* advice() const { return t.Find<QLabel>("adviceLabel"); }
    // Returns false if the click started no search or if the search did not end within the default
    // timeout of qWaitFor. True says only that the search ended, not that it found a sampler: the
    // tests of failing searches expect true as well.
    bool Search(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(button(), Qt::LeftButton, modifiers);
        // The search runs on its own thread; the button stays disabled until its end has been shown.
        if (button()->isEnabled()) return false;
        // qWaitFor keeps processing events, which the search needs to hand its result to the
        // widgets. Waiting for the button too ensures that the labels are read after the result
        // was shown.
        return QTest::qWaitFor([this] { return !page()->IsSearching() && button()->isEnabled(); });
    }
    // Held by reference, so a Page must not outlive its app.
    UiTestApp& t;
};

} // namespace

// Holds no state of its own: each test makes a new UiTestApp, so a test can be run alone or moved
// without changing the others.
class PreferencesTest : public QObject {
    Q_OBJECT
  private slots:
    void firstRunShowsNoSampler();
    void windowKeepsWorkingDuringASearch();
    void closingDuringASearchWaitsForIt();
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once per
    // row.
    void searchFindsEachModel_data();
    void searchFindsEachModel();
    void rememberedSamplerIsVerifiedAtNextStart();
    void movedSamplerIsFoundByAFullSearch();
    void failedSearchSaysWhatToDo_data();
    void failedSearchSaysWhatToDo();
    void failedSearchShowsTheSetupCheck();
    void vanishedSamplerShowsNotVerified();
    void pauseBetweenPacketsIsStored();
    void ctrlSearchWritesAndOpensTheListing();
    void listingThatCannotBeWrittenIsReported();
    void listingWithoutATextViewerIsNamed();
    void longDeviceListIsCut();
    void deviceListShowsNodesAndOpensTheListing();
    void hostileSettingsStartAsFirstRun_data();
    void hostileSettingsStartAsFirstRun();
    void garbageSettingsFileStartsAsFirstRun();
};

// With nothing stored the label reads "No Sampler". "Not Verified" is a different state: a sampler
// is remembered, or a search was made without success.
void PreferencesTest::firstRunShowsNoSampler() {
    UiTestApp t;
    QVERIFY(t.Start());
    Page p(t);
    QCOMPARE(p.model(), QString("No Sampler"));
    QCOMPARE(p.detection(), QString("Last Successful Detection: \nNone"));
    QCOMPARE(p.button()->text(), kSearchCaption);
    QCOMPARE(p.icon(), QString(":/icons/state-red.svg"));
    // The box starts ticked but greyed out, so the setting is on although it cannot be changed
    // yet.
    QVERIFY(p.fix()->isChecked());
    QVERIFY(!p.fix()->isEnabled());
    QCOMPARE(p.fix()->text(), kFix.arg("Ax000"));
    auto* model = t.Find<CStaticLink>("modelLabel");
    QVERIFY(model->font().bold());
    QCOMPARE(model->font().pointSize(), 10);
    QCOMPARE(t.Find<QLabel>("deviceList")->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!p.advice()->isVisible());
}

// The shut gate holds the search at its first command, which leaves the state in the middle of a
// search open to inspection for as long as the test needs.
void PreferencesTest::windowKeepsWorkingDuringASearch() {
    auto bus = std::make_shared<GatedBus>();
    UiTestApp t;
    // The factory hands out the very bus the test holds, so Open() below acts on the one the app
    // uses. It has to be set before Start().
    t.m_driverFactory = [bus] { return bus; };
    QVERIFY(t.Start());
    Page p(t);
    // Clicks directly instead of calling Search(), which would wait for an end that cannot come
    // before Open().
    QTest::mouseClick(p.button(), Qt::LeftButton);
    QVERIFY(p.page()->IsSearching());
    // The event loop runs on while the search waits for its device; a second click does nothing.
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    QTRY_VERIFY(ticked);
    QVERIFY(!p.button()->isEnabled());
    QTest::mouseClick(p.button(), Qt::LeftButton);
    // The tabs stay locked while the search is still undecided.
    QVERIFY(!t.Tabs()->m_bAllowSwitch);

    bus->Open();
    QTRY_VERIFY(!p.page()->IsSearching());
    // Checked without a further wait: button, label and tabs must already be up to date at the
    // moment IsSearching() turns false.
    QVERIFY(p.button()->isEnabled());
    QCOMPARE(p.model(), QString("Yamaha A3000"));
    QVERIFY(t.Tabs()->m_bAllowSwitch);
}

// Closes the app while a command still hangs in the bus. Stop() occupies the test's own thread, so
// the gate has to be opened from another one.
void PreferencesTest::closingDuringASearchWaitsForIt() {
    auto bus = std::make_shared<GatedBus>();
    UiTestApp t;
    t.m_driverFactory = [bus] { return bus; };
    QVERIFY(t.Start());
    Page p(t);
    QTest::mouseClick(p.button(), Qt::LeftButton);
    QVERIFY(p.page()->IsSearching());
    // The pointer is captured by value, which keeps the bus alive for the thread however the test
    // ends.
    std::thread opener([bus] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bus->Open();
    });
    t.Stop(); // must wait for the search instead of pulling the port and settings from under it
    // Joined before the next QVERIFY, which returns on failure: destroying a thread that is still
    // joinable would terminate the whole program.
    opener.join();
    QVERIFY(t.Start());
    // An app that had kept nothing would read "No Sampler" here. "Not Verified" shows that the
    // search was completed during Stop() and its result stored.
    QCOMPARE(p.model(), QString("Not Verified"));
}

void PreferencesTest::searchFindsEachModel_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("modelNumber");
    QTest::addColumn<QString>("picture");
    // In the bus text "0:5" is adapter 0, target 5, which the page shows as "0:0:5:0". The disk at
    // target 0 has to be passed over to reach the sampler.
    QTest::newRow("A3000 behind a disk") << "0:0=disk,0:5=A3000"
                                         << "A3000"
                                         << "0:0:5:0" << 1 << ":/images/bulk-protect-a3000.svg";
    // Adapters count from 0, so adapter 2 needs "adapters=3", and the search must get past two
    // adapters without devices. The A4000 shares its picture with the A5000.
    QTest::newRow("A4000 on adapter 2") << "adapters=3,2:5=A4000"
                                        << "A4000"
                                        << "2:0:5:0" << 2 << ":/images/bulk-protect-a5000.svg";
    QTest::newRow("A5000 at target 3") << "0:3=A5000"
                                       << "A5000"
                                       << "0:0:3:0" << 3 << ":/images/bulk-protect-a5000.svg";
}

void PreferencesTest::searchFindsEachModel() {
    QFETCH(QString, bus);
    QFETCH(QString, shortName);
    QFETCH(QString, address);
    QFETCH(int, modelNumber);
    QFETCH(QString, picture);
    UiTestApp t(bus);
    QVERIFY(t.Start());
    Page p(t);
    // The spy must be in place before the search, as the bar is back at 0 when Search() returns.
    // Reaching 100 and falling to 0 would make two signals, so a count above 2 asks for at least
    // one step on the way.
    QSignalSpy progress(t.Find<QProgressBar>("searchProgress"), &QProgressBar::valueChanged);
    QVERIFY(p.Search());
    // The bar moved with the search's callbacks, showed its end, and went back to empty.
    QVERIFY(progress.count() > 2);
    // The spy records each signal as its list of arguments, hence the list around the 100.
    QVERIFY(progress.contains(QVariantList{100}));

    const QString longName = "Yamaha " + shortName;
    QCOMPARE(p.icon(), QString(":/icons/state-green.svg"));
    QCOMPARE(p.model(), longName);
    // The time of detection cannot be known beforehand, so the text up to it is compared exactly
    // and the rest only by its shape, as in "01-02-2026, 10:00:00".
    QVERIFY2(
        p.detection().startsWith("Last Successful Detection: " + longName + "\nSCSI: " + address + " Time: "),
        qPrintable(p.detection()));
    QVERIFY(QRegularExpression(" Time: \\d\\d-\\d\\d-\\d{4}, \\d\\d:\\d\\d:\\d\\d$")
                .match(p.detection())
                .hasMatch());
    QCOMPARE(p.group(), shortName);
    QCOMPARE(p.picture(), picture);
    QCOMPARE(p.fix()->text(), kFix.arg(shortName));
    QCOMPARE(t.Find<QLabel>("xpHint")->text(), "Windows Xp: Make sure you see an \"ACTIVATED\" " + shortName);
    QCOMPARE(t.Find<QLabel>("vistaHint")->text(),
             "Windows Vista: Make sure you see a \"DEACTIVATED\" " + shortName);
    QVERIFY(t.Tabs()->m_bAllowSwitch);
    QVERIFY(!p.advice()->isVisible());
    QCOMPARE(t.Find<QProgressBar>("searchProgress")->value(), 0);

    // The app is stopped first, so the file is read when the app has finished with it.
    t.Stop();
    auto ini = t.Ini();
    // For "2:0:5:0" parts[0] is "2", the adapter kept as HaId, and parts[2] is "5", the target
    // kept as Targed.
    const QStringList parts = address.split(':');
    QCOMPARE(ini->value("Settings/HaId").toString(), parts[0]);
    QCOMPARE(ini->value("Settings/Targed").toString(), parts[2]);
    QCOMPARE(ini->value("Settings/LastModel").toInt(), modelNumber);
    QCOMPARE(ini->value("Settings/Model").toInt(), modelNumber);
    QCOMPARE(ini->value("Settings/DeviceName").toString(), longName);
}

// A remembered sampler is only a claim until it answers: after the restart its stamp is shown
// again, but the tabs stay locked until the button is pressed.
void PreferencesTest::rememberedSamplerIsVerifiedAtNextStart() {
    UiTestApp t("0:0=disk,0:5=A4000");
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search());
    const QString stamp = p.detection();

    QVERIFY(t.Restart());
    QCOMPARE(p.model(), QString("Not Verified"));
    QCOMPARE(p.button()->text(), kVerifyCaption);
    QCOMPARE(p.detection(), stamp);
    QVERIFY(!t.Tabs()->m_bAllowSwitch);

    QVERIFY(p.Search());
    // Verified without having searched means that the sampler answered at its stored address and
    // the rest of the bus was left alone.
    QVERIFY(p.page()->LastOutcome().verified);
    QVERIFY(!p.page()->LastOutcome().searched);
    QCOMPARE(p.model(), QString("Yamaha A4000"));
    QCOMPARE(p.icon(), QString(":/icons/state-green.svg"));
    QVERIFY(t.Tabs()->m_bAllowSwitch);
}

void PreferencesTest::movedSamplerIsFoundByAFullSearch() {
    UiTestApp t("0:5=A3000");
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search());

    // The settings still name target 5 while the new bus has the sampler at target 6, so
    // verification must fail.
    t.SetBus("0:6=A3000");
    QVERIFY(t.Restart());
    QVERIFY(p.Search());
    // One press covers both steps: after the failed verification it goes on to the full search,
    // and the new target then replaces the old one in the settings.
    QVERIFY(p.page()->LastOutcome().searched);
    QCOMPARE(p.model(), QString("Yamaha A3000"));
    QVERIFY(p.detection().contains("SCSI: 0:0:6:0"));
    t.Stop();
    QCOMPARE(t.Ini()->value("Settings/Targed").toInt(), 6);
}

// "none" and "locked" are not bus descriptions but keywords for which the test installs a driver
// of its own. The advice column holds just a characteristic part of the message.
void PreferencesTest::failedSearchSaysWhatToDo_data() {
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("advice");
    QTest::newRow("only a disk") << "0:0=disk"
                                 << "No Yamaha A3000/A4000/A5000 answered";
    QTest::newRow("no adapter") << "none"
                                << "No SCSI adapter with devices was found";
    QTest::newRow("no permission") << "locked"
                                   << "add yourself to the group disk";
}

void PreferencesTest::failedSearchSaysWhatToDo() {
    QFETCH(QString, bus);
    QFETCH(QString, advice);
    UiTestApp t(bus);
    // The driver factory is replaced before Start(), which is when the app begins to use it.
    if (bus == "locked") t.m_driverFactory = [] { return std::make_shared<LockedBus>(); };
    if (bus == "none") t.m_driverFactory = [] { return std::make_shared<CNullScsiDriver>(); };
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search());
    QCOMPARE(p.model(), QString("Not Verified"));
    QCOMPARE(p.button()->text(), kVerifyCaption);
    QCOMPARE(p.icon(), QString(":/icons/state-red.svg"));
    QVERIFY(!t.Tabs()->m_bAllowSwitch);
    QVERIFY(p.advice()->isVisible());
    QVERIFY2(p.advice()->text().contains(advice), qPrintable(p.advice()->text()));
    // A search without result is explained on the page itself; no box interrupts the user.
    QVERIFY(t.m_boxes->m_shown.isEmpty());
    // Nothing is remembered from a search that found nothing.
    t.Stop();
    QVERIFY(!t.Ini()->contains("Settings/TimeStamp"));
}

void PreferencesTest::failedSearchShowsTheSetupCheck() {
    // Declared before the app because the setup check below captures it by reference and must find
    // it alive for as long as the app may call it.
    kestrova::test::FakeSysfs tree;
    tree.AddHost(4, "uas", true);
    UiTestApp t("0:0=disk");
    // The check runs against the made-up tree, so its findings do not depend on the hardware or
    // drivers of the machine running the test. Host 4 from the tree comes back in the advice as
    // the path ".../host4/scan".
    t.m_setupCheck = [&tree] { return RunSetupCheck(tree.Sys(), tree.Dev()); };
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search());
    const QString text = p.advice()->text();
    QVERIFY2(text.contains("No Yamaha A3000/A4000/A5000 answered"), qPrintable(text));
    // The same findings as kestrova-cli doctor: the driver to load, the adapter to rescan, the reminders.
    QVERIFY2(text.contains("sudo modprobe sg"), qPrintable(text));
    QVERIFY2(text.contains("/sys/class/scsi_host/host4/scan"), qPrintable(text));
    QVERIFY2(text.contains("terminated at both ends"), qPrintable(text));
    QVERIFY2(!text.contains("Adapter host4"), qPrintable(text)); // what is fine is not repeated
}

void PreferencesTest::vanishedSamplerShowsNotVerified() {
    UiTestApp t;
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search());
    const QString stamp = p.detection();
    t.App()->ShowNotVerified(); // what the transfer does when the sampler stops answering
    QCOMPARE(p.model(), QString("Not Verified"));
    QCOMPARE(p.icon(), QString(":/icons/state-red.svg"));
    QCOMPARE(p.button()->text(), kVerifyCaption);
    // The last successful detection did take place, so its stamp stays when the sampler falls
    // silent; only the state changes.
    QCOMPARE(p.detection(), stamp);
    QVERIFY(p.advice()->text().contains("stopped answering"));
}

void PreferencesTest::pauseBetweenPacketsIsStored() {
    UiTestApp t;
    QVERIFY(t.Start());
    // findChild returns null for a missing or renamed widget, so the pointer is checked before
    // use.
    auto* spin = t.Tabs()->GetPreferencesPage()->findChild<QSpinBox*>("packetPauseSpin");
    QVERIFY(spin);
    QCOMPARE(spin->value(), 10);
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 1000);
    spin->setValue(0);
    // A change counts at once, without a restart. 0 is a valid pause and must arrive as 0, not as
    // the default of 10.
    QCOMPARE(t.App()->PacketPause(), 0); // what the next batch uses
    spin->setValue(250);
    t.Stop();
    QCOMPARE(t.Ini()->value("Settings/PacketPause").toInt(), 250);
}

void PreferencesTest::ctrlSearchWritesAndOpensTheListing() {
    UiTestApp t("0:0=disk,0:5=A3000");
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search(Qt::ControlModifier));
    QVERIFY(p.page()->LastOutcome().listed);
    QCOMPARE(p.model(), QString("Yamaha A3000"));

    const QString path = p.page()->ListingPath();
    QCOMPARE(QFileInfo(path).fileName(), QString("DeviceNames.txt"));
    QVERIFY(path.startsWith(t.DirPath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    // The listing names what is on the bus, not just samplers: the disk at target 0 has its line
    // beside the sampler at target 5.
    QVERIFY2(text.contains("Ha:0 Ta:0 Lu:0") && text.contains("Ha:0 Ta:5 Lu:0  DeviceName=Sampler A3000"),
             qPrintable(text));
    QCOMPARE(t.m_opener->m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});

    // Without Ctrl the remembered sampler is verified and nothing is listed or opened.
    QVERIFY(p.Search());
    QVERIFY(!p.page()->LastOutcome().listed);
    QCOMPARE(t.m_opener->m_opened.size(), 1);
}

void PreferencesTest::listingThatCannotBeWrittenIsReported() {
    UiTestApp t("0:5=A3000");
    // The settings folder is a file: nothing can be written beside it.
    QFile blocker(t.DirPath() + "/blocker");
    // Opening for writing creates an empty file where the settings path needs a folder. Unlike a
    // folder without write permission, this stops root as well, so the test behaves the same for
    // any user.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    t.SetSettingsFile(t.DirPath() + "/blocker/kestrova.ini");
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search(Qt::ControlModifier));
    // The search itself still finds the sampler; the box says why there is no listing.
    QCOMPARE(p.model(), QString("Yamaha A3000"));
    QVERIFY(t.m_opener->m_opened.isEmpty());
    // The sampler could not be remembered either (the settings file has no folder): a box says so first.
    QCOMPARE(t.m_boxes->m_shown.size(), 2);
    // The path of the settings file stands in the middle of the message and differs from run to
    // run, so the words before it and the reason after it are matched separately.
    QVERIFY2(
        t.m_boxes->m_shown[0].text.startsWith("The sampler was found, but it could not be remembered for "
                                              "the next start: the settings file ") &&
            t.m_boxes->m_shown[0].text.contains("/blocker is not a folder"),
        qPrintable(t.m_boxes->m_shown[0].text));
    QVERIFY2(t.m_boxes->m_shown[1].text.startsWith("The device listing could not be written: "),
             qPrintable(t.m_boxes->m_shown[1].text));
    for (const auto& box : t.m_boxes->m_shown)
        QCOMPARE(box.icon, QMessageBox::Warning);
}

void PreferencesTest::listingWithoutATextViewerIsNamed() {
    UiTestApp t("0:5=A3000");
    // The opener still records the request but reports that nothing could be started.
    t.m_opener->m_bResult = false;
    QVERIFY(t.Start());
    Page p(t);
    QVERIFY(p.Search(Qt::ControlModifier));
    // The listing is written before the viewer is tried, so a missing viewer does not cost the
    // user the file. The box ends with its path on a line of its own.
    QVERIFY(QFileInfo::exists(p.page()->ListingPath()));
    QCOMPARE(t.m_opener->m_opened.size(), 1);
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QVERIFY2(t.m_boxes->m_shown[0].text.startsWith("No text viewer could be started") &&
                 t.m_boxes->m_shown[0].text.endsWith("\n" + p.page()->ListingPath()),
             qPrintable(t.m_boxes->m_shown[0].text));
    // The click on the device list says the same.
    QTest::mouseClick(t.Find<CStaticLink>("deviceList"), Qt::LeftButton);
    QCOMPARE(t.m_boxes->m_shown.size(), 2);
    QCOMPARE(t.m_boxes->m_shown[1].text, t.m_boxes->m_shown[0].text);
}

void PreferencesTest::longDeviceListIsCut() {
    QStringList disks;
    for (int target = 0; target < 11; ++target)
        disks << QString("0:%1=disk").arg(target);
    // Eleven disks at targets 0 to 10: "0:0=disk,0:1=disk" and so on.
    UiTestApp t(disks.join(','));
    QVERIFY(t.Start());
    const QStringList lines = t.Find<QLabel>("deviceList")->text().split('\n');
    // Eight lines at most: seven devices and the closing remark, which counts the rest, 11 - 7 =
    // 4.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.last(), QString("... and 4 more: the device listing has them all."));

    // The page asks to check that the sampler is listed: found behind the disks, it stays in sight.
    UiTestApp found("adapters=2," + disks.join(',') + ",1:5=A5000");
    QVERIFY(found.Start());
    QVERIFY(Page(found).Search());
    const QStringList after = found.Find<QLabel>("deviceList")->text().split('\n');
    QCOMPARE(after.size(), 8);
    // Twelve devices now, and in bus order the sampler would be the last, behind the cut. It takes
    // the seventh line instead, after six disks, which leaves 12 - 7 = 5 for the remark.
    QVERIFY2(after[6].startsWith("1:0:5:0  YAMAHA Sampler A5000"), qPrintable(after.join('\n')));
    QCOMPARE(after.last(), QString("... and 5 more: the device listing has them all."));
}

void PreferencesTest::deviceListShowsNodesAndOpensTheListing() {
    UiTestApp t;
    t.m_driverFactory = [] { return std::make_shared<LockedBus>(); };
    QVERIFY(t.Start());
    Page p(t);
    auto* list = t.Find<CStaticLink>("deviceList");
    // A device that cannot be opened is still listed, with its node and the reason.
    QVERIFY2(list->text().contains("/dev/sg3") && list->text().contains("group disk"),
             qPrintable(list->text()));

    // No listing written yet: the click says how to make one.
    QTest::mouseClick(list, Qt::LeftButton);
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QVERIFY(t.m_boxes->m_shown[0].text.contains("Hold Ctrl"));
    QVERIFY(t.m_opener->m_opened.isEmpty());

    // An empty file is enough: the click depends on whether the listing exists, not on what it
    // holds.
    QFile file(p.page()->ListingPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTest::mouseClick(list, Qt::LeftButton);
    QCOMPARE(t.m_opener->m_opened, QList<QUrl>{QUrl::fromLocalFile(p.page()->ListingPath())});
}

// Each row spoils one key of otherwise sound settings. A bad model or target leaves the stamp
// usable, so the page reads "Not Verified"; a bad stamp leaves nothing to remember and gives "No
// Sampler".
void PreferencesTest::hostileSettingsStartAsFirstRun_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shownModel");
    QTest::newRow("LastModel not a number") << "LastModel"
                                            << "three"
                                            << "Not Verified";
    // The known models are numbered 1 to 3.
    QTest::newRow("LastModel out of range") << "LastModel"
                                            << "7"
                                            << "Not Verified";
    QTest::newRow("target beyond a byte") << "Targed"
                                          << "4096"
                                          << "Not Verified";
    QTest::newRow("stamp far too long") << "TimeStamp" << QString(5000, 'x') << "No Sampler";
}

void PreferencesTest::hostileSettingsStartAsFirstRun() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, shownModel);
    UiTestApp t("0:5=A3000");
    {
        // The settings object goes out of scope with this block, so its values are in the file
        // before Start() reads them.
        auto ini = t.Ini();
        // The sound starting point is an A3000 remembered at target 2, while the bus has it at
        // target 5. Even without the spoiled key, verification could not succeed there.
        ini->setValue("Settings/TimeStamp", "Yamaha A3000\nSCSI: 0:0:2:0 Time: 01-02-2026, 10:00:00");
        ini->setValue("Settings/LastModel", 1);
        ini->setValue("Settings/Targed", 2);
        // Written last, so that it replaces the sound value of the same key.
        ini->setValue("Settings/" + key, value);
    }
    QVERIFY(t.Start());
    Page p(t);
    QCOMPARE(p.model(), shownModel);
    // Whatever the file held, one press finds the sampler where it is.
    QVERIFY(p.Search());
    QCOMPARE(p.model(), QString("Yamaha A3000"));
    QVERIFY(t.Tabs()->m_bAllowSwitch);
}

void PreferencesTest::garbageSettingsFileStartsAsFirstRun() {
    UiTestApp t;
    {
        // The block closes the file, which flushes it, before the app reads it.
        QFile file(t.SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes follow a fixed formula, for example 0, 138, 25 for the first three, so a
        // failure can be repeated exactly. They stay between 0 and 250 and include zeros and
        // values beyond ASCII.
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 7919) % 251));
        // A section header without its bracket, an empty key, and TimeStamp without a value, which
        // must not pass for a remembered sampler.
        file.write("[Settings\n=\nTimeStamp\n[[[\n");
        file.write(junk);
    }
    QVERIFY(t.Start());
    Page p(t);
    QCOMPARE(p.model(), QString("No Sampler"));
    QVERIFY(p.Search());
    QCOMPARE(p.model(), QString("Yamaha A3000"));
}

// Supplies main() with an application object. The class with Q_OBJECT is defined in this source
// file rather than a header, so the generated moc file has to be included below it.
QTEST_MAIN(PreferencesTest)
#include "preferences_test.moc"
