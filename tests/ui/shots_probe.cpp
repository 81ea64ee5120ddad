// Screenshots of "Test the sampler": the Preferences page with the button, and the report dialog.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "Shots.h"
#include "ui/dialogs/CProbeDialog.h"
#include "ui/pages/preferences/CPreferencesPage.h"

namespace {

bool ProbeReport(const QString& file, bool dialog) {
    SampleTransferTestApp t("0:5=A4000");
    if (!t.Start()) return false;
    t.Tabs()->setCurrentIndex(CPageTabCtrl::PreferencesPage);
    if (!dialog) return SaveGrab(t.Window(), file);
    t.Tabs()->GetPreferencesPage()->OnProbe();
    CProbeDialog* probe = nullptr;
    if (!WaitFor([&] { return (probe = t.Window()->findChild<CProbeDialog*>("probeDialog")) != nullptr; }))
        return false;
    auto* report = probe->findChild<QPlainTextEdit*>("probeReport");
    if (!WaitFor([&] { return report->toPlainText().contains("Open questions:"); })) return false;
    return SaveGrab(probe, file);
}

const ShotRegistrar probeShots[] = {
    ShotRegistrar({"preferences-test-button", [](const QString& file) { return ProbeReport(file, false); }}),
    ShotRegistrar({"probe-report", [](const QString& file) { return ProbeReport(file, true); }}),
};

} // namespace
