// kestrova-shots OUTDIR [NAME...]: screenshots of every page and dialog over the emulated bus.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "Shots.h"
#include "UiTestApp.h"
#include "ui/CFeedbackDialog.h"
#include "ui/CPreferencesPage.h"
#include "ui/CVersionDialog.h"

std::vector<Shot>& Shots() {
    static std::vector<Shot> shots;
    return shots;
}

bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

bool SaveGrab(QWidget* widget, const QString& file) {
    QTest::qWait(50);
    QApplication::processEvents();
    return widget->grab().save(file);
}

namespace {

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

const ShotRegistrar shots[] = {
    ShotRegistrar({"preferences-first-run",
                   [](const QString& file) {
                       UiTestApp t("0:0=disk,0:5=A3000");
                       return t.Start() && SaveGrab(t.Window(), file);
                   }}),
    ShotRegistrar({"preferences-a3000",
                   [](const QString& file) { return PreferencesAfterSearch("0:0=disk,0:5=A3000", file); }}),
    ShotRegistrar({"preferences-a5000", [](const QString& file) { return PreferencesAfterSearch("0:3=A5000", file); }}),
    ShotRegistrar({"preferences-not-found", [](const QString& file) { return PreferencesAfterSearch("0:0=disk", file); }}),
    ShotRegistrar({"preferences-remembered",
                   [](const QString& file) {
                       UiTestApp t("0:5=A4000");
                       return t.Start() && Search(t) && t.Restart() && SaveGrab(t.Window(), file);
                   }}),
    ShotRegistrar({"sample-transfer", [](const QString& file) { return OnTab(CPageTabCtrl::SampleTransferPage, file); }}),
    ShotRegistrar({"donate", [](const QString& file) { return OnTab(CPageTabCtrl::DonatePage, file); }}),
    ShotRegistrar({"feedback-dialog",
                   [](const QString& file) {
                       UiTestApp t;
                       if (!t.Start()) return false;
                       CFeedbackDialog dialog(t.App(), t.Window());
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
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0].startsWith('-')) {
        std::printf("usage: kestrova-shots OUTDIR [NAME...]\nshots:");
        for (const Shot& shot : Shots()) std::printf(" %s", qPrintable(shot.name));
        std::printf("\n");
        return args.isEmpty() ? 2 : 0;
    }
    const QString outDir = args.takeFirst();
    QDir().mkpath(outDir);
    int failures = 0;
    for (const Shot& shot : Shots()) {
        if (!args.isEmpty() && !args.contains(shot.name)) continue;
        const QString file = QDir(outDir).filePath(shot.name + ".png");
        const bool ok = shot.take(file);
        std::printf("%s %s\n", ok ? "saved " : "FAILED", qPrintable(file));
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
