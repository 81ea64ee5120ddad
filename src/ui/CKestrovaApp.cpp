/*
 * Holds the objects the whole program shares: settings, message boxes, desktop opener, main window
 * and SCSI port. The options can replace the message box, the opener, the driver and the settings
 * file; what they leave empty is filled with the real one. Requests for a page go through the
 * window's tab control, so before CreateMainWindow has run they do nothing or return null or
 * false.
 */
#include "ui/CKestrovaApp.h"

#include <QSettings>

#include "scsi/CScsiPort.h"
#include "scsi/PlatformScsiDriver.h"
#include "ui/CMainFrame.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CPreferencesPage.h"
#include "ui/DesktopOpener.h"
#include "ui/MessageBoxes.h"

// Q_INIT_RESOURCE must not be expanded inside a namespace, hence a function at global scope.
static void InitKestrovaResources() { Q_INIT_RESOURCE(kestrova); }

CKestrovaApp::CKestrovaApp(KestrovaAppOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    InitKestrovaResources();
    m_pMessageBox = m_options.messageBox ? m_options.messageBox : std::make_shared<CQtMessageBox>();
    m_pOpener = m_options.opener ? m_options.opener : std::make_shared<CQtDesktopOpener>();
}

CKestrovaApp::~CKestrovaApp() {
    // The pages may still reach the port while they go, so the window goes first.
    m_pMainFrame.reset();
    m_pScsiPort.reset();
    WriteEmulatorDump();
}

bool CKestrovaApp::Init() {
    // An empty file name selects the platform's native settings store; any other name is read and
    // written as an INI file.
    if (m_options.settingsFile.isEmpty())
        m_pQtSettings = std::make_unique<QSettings>(QString::fromUtf8(kSettingsOrganisation),
                                                    QString::fromUtf8(kApplicationTitle));
    else
        m_pQtSettings = std::make_unique<QSettings>(m_options.settingsFile, QSettings::IniFormat);
    return true;
}

CMainFrame* CKestrovaApp::CreateMainWindow() {
    if (!m_pMainFrame) m_pMainFrame = std::make_unique<CMainFrame>(this);
    return m_pMainFrame.get();
}

std::shared_ptr<IScsiDriver> CKestrovaApp::CreateDriver() {
    if (m_options.driverFactory) return m_options.driverFactory();
    return CreatePlatformScsiDriver();
}

CScsiPort* CKestrovaApp::CreateScsiPort(int scanArg) {
    // The old port goes before the new driver is made, so the two never hold the adapter side by
    // side. A pointer from an earlier call is dead from here on.
    m_pScsiPort.reset();
    m_pScsiPort = std::make_unique<CScsiPort>(CreateDriver());
    m_pScsiPort->Rescan(scanArg);
    return m_pScsiPort.get();
}

CPageTabCtrl* CKestrovaApp::GetTabCtrl() const { return m_pMainFrame ? m_pMainFrame->GetTabCtrl() : nullptr; }

CPreferencesPage* CKestrovaApp::GetPreferencesPage() const {
    CPageTabCtrl* tabs = GetTabCtrl();
    return tabs ? tabs->GetPreferencesPage() : nullptr;
}

void CKestrovaApp::SetAllowSwitch(bool allow) {
    if (CPageTabCtrl* tabs = GetTabCtrl()) tabs->SetAllowSwitch(allow);
}

bool CKestrovaApp::GetAllowSwitch() const {
    CPageTabCtrl* tabs = GetTabCtrl();
    return tabs && tabs->m_bAllowSwitch;
}

void CKestrovaApp::ShowNotVerified() {
    if (CPreferencesPage* page = GetPreferencesPage()) page->ShowNotVerified();
}

QString CKestrovaApp::GetPrivateFormat() { return QStringLiteral("application/x-kestrova"); }

void CKestrovaApp::WriteEmulatorDump() {}
