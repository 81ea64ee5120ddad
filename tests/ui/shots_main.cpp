// kestrova-shots OUTDIR [NAME...]: screenshots of every page and dialog over the emulated bus.
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include "DarkPalette.h"
#include "Shots.h"
#include "UiTestApp.h"
#include "emulator/CEmulatedBus.h"
#include "ui/dialogs/CFeedbackDialog.h"
#include "ui/dialogs/CVersionDialog.h"
#include "ui/pages/preferences/CPreferencesPage.h"

// Keeps the list of shots and runs it: main goes through the list, gives each chosen shot a PNG
// path and counts those that return false. Apart from the resource sheet, each shot in the table
// below starts its own UiTestApp, brings the window or a dialog to one state and grabs it, so no
// app state passes from one shot to the next. Searches are waited for with WaitFor, which keeps
// events running. The list is a function-local static, so it exists from the first call on, even
// when that call comes from a static object in another file.
std::vector<Shot>& Shots() {
    static std::vector<Shot> shots;
    return shots;
}

// Events keep being processed between the polls, so the page's timers and queued signals can make
// the condition true. After 5000 ms it gives up and returns false.
bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 5000);
}

// The 50 ms and the extra round of events let pending layout and painting finish first. grab()
// renders the widget itself, so another window in front does no harm; false means the file could
// not be written.
bool SaveGrab(QWidget* widget, const QString& file) {
    QTest::qWait(50);
    QApplication::processEvents();
    return widget->grab().save(file);
}

namespace {

// The emulated bus whose INQUIRYs wait until released: the page in the middle of a search.
class HeldBus : public IScsiDriver {
public:
    // Target 0 is the sampler, targets 1 and 5 are disks. Execute holds target 1, so these numbers
    // belong together.
    HeldBus() {
        std::string error;
        m_bus = CEmulatedBus::Create("0:0=A3000,0:1=disk,0:5=disk", error);
    }
    // The flag is set under the mutex, so a thread between its check and its sleep cannot miss the
    // wake-up.
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool OpenAdapter(uint8_t adapter) override { return m_bus->OpenAdapter(adapter); }
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override {
        return m_bus->ListDevices(adapter, out);
    }
    // With target 5 asked first, its answer passes, target 1 blocks, and target 0 is not reached
    // until Release. It must run off the GUI thread, which is the one that calls Release.
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override {
        // The search asks the newest device first: let one disk answer so the bar has moved, then hold.
        if (device.target == 1) {
            std::unique_lock lock(m_mutex);
            // The predicate covers stray wake-ups and a Release that came before the wait.
            m_changed.wait(lock, [this] { return m_released; });
        }
        return m_bus->Execute(device, command);
    }

private:
    std::shared_ptr<CEmulatedBus> m_bus;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex. It never goes back to false, so later commands to target 1 pass at once.
    bool m_released = false;
};

// The picture is taken while the search hangs on target 1; the search is then let go and must end
// before the app is destroyed.
bool PreferencesSearching(const QString& file) {
    auto bus = std::make_shared<HeldBus>();
    UiTestApp t;
    // Hands out this same bus each time, so Release reaches the one the search is blocked on.
    t.m_driverFactory = [bus] { return bus; };
    if (!t.Start()) return false;
    QTest::mouseClick(t.Find<QPushButton>("searchButton"), Qt::LeftButton);
    // A fixed wait, as the state wanted here is an unfinished search. It cannot finish early,
    // because target 1 stays held.
    QTest::qWait(200);
    const bool saved = SaveGrab(t.Window(), file);
    // Done even when saving failed: without it the search would never end.
    bus->Release();
    return saved && WaitFor([&] { return !t.Find<CPreferencesPage>("preferencesPage")->IsSearching(); });
}

// Relies on the click having started the search before it returns, since the first poll would
// otherwise see it as done. True means that the search ended, not that it found a sampler.
bool Search(UiTestApp& t) {
    auto* button = t.Find<QPushButton>("searchButton");
    QTest::mouseClick(button, Qt::LeftButton);
    return WaitFor([&] { return !t.Find<CPreferencesPage>("preferencesPage")->IsSearching(); });
}

bool PreferencesAfterSearch(const QString& bus, const QString& file) {
    UiTestApp t(bus);
    return t.Start() && Search(t) && SaveGrab(t.Window(), file);
}

bool OnTab(int tab, const QString& file) {
    UiTestApp t("0:5=A3000");
    if (!t.Start() || !Search(t)) return false;
    t.Tabs()->setCurrentIndex(tab);
    return SaveGrab(t.Window(), file);
}

// Every drawn picture of res/ at its use size and enlarged, on one sheet.
bool ResourceSheet(const QString& file) {
    const QStringList icons = {"kestrova",    "state-red", "state-green", "open-files",
                               "open-folder", "auto-tune", "auto-map"};
    // Drawn below by index: the first two at 350x52, the third at 124x103, so their order matters.
    const QStringList images = {"bulk-protect-a3000", "bulk-protect-a5000", "donate"};
    QImage sheet(760, 420, QImage::Format_ARGB32);
    sheet.fill(QColor("#e8e8e8"));
    QPainter painter(&sheet);
    int x = 10;
    for (const QString& name : icons) {
        QIcon icon(":/icons/" + name + ".svg");
        painter.drawPixmap(x, 10, icon.pixmap(QSize(16, 16)));
        painter.drawPixmap(x + 20, 10, icon.pixmap(QSize(24, 24)));
        painter.drawPixmap(x, 40, icon.pixmap(QSize(96, 96)));
        // Seven icons start at x = 10, 116 and so on to 646; the last 96-pixel one ends at 742,
        // inside the 760 of the sheet.
        x += 106;
    }
    painter.drawPixmap(10, 150, QIcon(":/images/" + images[0] + ".svg").pixmap(QSize(350, 52)));
    painter.drawPixmap(10, 210, QIcon(":/images/" + images[1] + ".svg").pixmap(QSize(350, 52)));
    painter.drawPixmap(380, 150, QIcon(":/images/" + images[2] + ".svg").pixmap(QSize(124, 103)));
    painter.end();
    return sheet.save(file);
}

const ShotRegistrar mainShots[] = {
    ShotRegistrar({"resources", ResourceSheet}),
    ShotRegistrar({"preferences-first-run",
                   [](const QString& file) {
                       UiTestApp t("0:0=disk,0:5=A3000");
                       return t.Start() && SaveGrab(t.Window(), file);
                   }}),
    ShotRegistrar({"preferences-searching", PreferencesSearching}),
    ShotRegistrar({"preferences-a3000",
                   [](const QString& file) { return PreferencesAfterSearch("0:0=disk,0:5=A3000", file); }}),
    ShotRegistrar(
        {"preferences-a5000", [](const QString& file) { return PreferencesAfterSearch("0:3=A5000", file); }}),
    ShotRegistrar({"preferences-not-found",
                   [](const QString& file) { return PreferencesAfterSearch("0:0=disk", file); }}),
    // The real backend of this machine: what a person without an adapter (or without access) sees.
    ShotRegistrar(
        {"preferences-real-bus", [](const QString& file) { return PreferencesAfterSearch("", file); }}),
    ShotRegistrar({"preferences-remembered",
                   [](const QString& file) {
                       // The picture is of the second run, after Restart, with no new search.
                       UiTestApp t("0:5=A4000");
                       return t.Start() && Search(t) && t.Restart() && SaveGrab(t.Window(), file);
                   }}),
    ShotRegistrar({"sample-transfer",
                   [](const QString& file) { return OnTab(CPageTabCtrl::SampleTransferPage, file); }}),
    ShotRegistrar({"donate", [](const QString& file) { return OnTab(CPageTabCtrl::DonatePage, file); }}),
    ShotRegistrar({"menu-bug-report",
                   [](const QString& file) {
                       UiTestApp t;
                       if (!t.Start()) return false;
                       // An open menu is a window of its own: take the screen around the main window.
                       QMenu* menu = t.Window()->findChild<QMenu*>("menuBugReport");
                       QAction* action = menu->menuAction();
                       QMenuBar* bar = t.Window()->menuBar();
                       bar->setActiveAction(action);
                       if (!WaitFor([&] { return menu->isVisible(); })) return false;
                       // A visible menu may not be painted yet.
                       QTest::qWait(100);
                       // Moves only the bottom edge, up by 300 pixels: a frame 700 high gives a
                       // picture of its top 400.
                       const QRect area = t.Window()->frameGeometry().adjusted(0, 0, 0, -300);
                       return t.Window()
                           ->screen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .save(file);
                   }}),
    ShotRegistrar({"feedback-dialog",
                   [](const QString& file) {
                       UiTestApp t;
                       if (!t.Start()) return false;
                       CFeedbackDialog dialog(t.App(), t.Window());
                       // show() returns at once, where exec() would block here until the dialog is
                       // closed.
                       dialog.show();
                       return QTest::qWaitForWindowExposed(&dialog) && SaveGrab(&dialog, file);
                   }}),
    ShotRegistrar({"version-dialog",
                   [](const QString& file) {
                       UiTestApp t;
                       if (!t.Start()) return false;
                       CVersionDialog dialog(t.Window());
                       dialog.show();
                       return QTest::qWaitForWindowExposed(&dialog) && SaveGrab(&dialog, file);
                   }}),
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // KESTROVA_SHOTS_DARK=1: the pages as a dark desktop theme shows them.
    const bool dark = qEnvironmentVariableIntValue("KESTROVA_SHOTS_DARK") == 1;
    // Fusion draws from the palette, while a native style may ignore it.
    if (dark) QApplication::setStyle(QStyleFactory::create("Fusion"));
    DarkPalette palette(dark);
    QStringList args = app.arguments().mid(1);
    // The empty check comes first, as args[0] needs an entry. No argument exits with 2, an option
    // with 0.
    if (args.isEmpty() || args[0].startsWith('-')) {
        std::printf("usage: kestrova-shots OUTDIR [NAME...]\nshots:");
        for (const Shot& shot : Shots())
            std::printf(" %s", qPrintable(shot.name));
        std::printf("\n");
        return args.isEmpty() ? 2 : 0;
    }
    const QString outDir = args.takeFirst();
    QDir().mkpath(outDir);
    int failures = 0;
    for (const Shot& shot : Shots()) {
        // After takeFirst only names are left; none means all shots.
        if (!args.isEmpty() && !args.contains(shot.name)) continue;
        const QString file = QDir(outDir).filePath(shot.name + ".png");
        const bool ok = shot.take(file);
        std::printf("%s %s\n", ok ? "saved " : "FAILED", qPrintable(file));
        // A failed shot does not stop the rest; it only turns the exit code into 1.
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
