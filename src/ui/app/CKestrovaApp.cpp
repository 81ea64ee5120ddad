#include "ui/app/CKestrovaApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QSettings>
#include <QTemporaryDir>

#include "detect/CSamplerSearch.h"
#include "emulator/CEmulatedBus.h"
#include "emulator/CEmulatedMidiPorts.h"
#include "emulator/SampleMemoryFolder.h"
#include "midi/PlatformMidiPorts.h"
#include "scsi/CScsiPort.h"
#include "scsi/PlatformScsiDriver.h"
#include "settings/PacketPauseSetting.h"
#include "settings/qt/CQtSettingsStore.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CPageTabCtrl.h"
#include "ui/app/CWorkerThread.h"
#include "ui/app/DesktopOpener.h"
#include "ui/app/LinkSettings.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/preferences/CPreferencesPage.h"

static void InitKestrovaResources() {
    // Resources in a static library may not register themselves without this macro, and it has to
    // be used outside any namespace, hence the free function.
    Q_INIT_RESOURCE(kestrova);
}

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
    // Comes last, so that anything the window or the port still sends while going is in the dump.
    // m_pEmulatedBus keeps the bus alive after the port has let go of it.
    WriteEmulatorDump();
}

bool CKestrovaApp::Init() {
    if (!m_options.settingsFile.isEmpty()) {
        m_pSettingsStore = std::make_unique<CQtSettingsStore>(m_options.settingsFile.toStdString());
    } else if (!m_options.emulateBus.isEmpty() && !m_options.driverFactory) {
        m_pSettingsStore = std::make_unique<CQtSettingsStore>(CQtSettingsStore::EmulatedFileName());
    } else {
        m_pSettingsStore = std::make_unique<CQtSettingsStore>();
    }
    // QSettings reads its file at once: never one that the store refused, which could block for ever.
    QString windowFile = QtSettingsFileName();
    if (!m_pSettingsStore->UsesFile()) {
        m_pScratchDir = std::make_unique<QTemporaryDir>();
        windowFile = m_pScratchDir->filePath("window.ini");
    }
    m_pQtSettings = std::make_unique<QSettings>(windowFile, QSettings::IniFormat);
    m_strDonationUrl = ::DonationUrl(*m_pSettingsStore);
    m_nPacketPause = ReadPacketPause(*m_pSettingsStore);
    m_midiChoice = ReadMidiPortChoice(*m_pSettingsStore);
    m_strFeedbackAddress = ::FeedbackAddress(*m_pSettingsStore);
    return OpenBus();
}

ISettingsStore& CKestrovaApp::Settings() const {
    return *m_pSettingsStore;
}

QString CKestrovaApp::QtSettingsFileName() const {
    return QString::fromStdString(m_pSettingsStore->FileName());
}

CMainFrame* CKestrovaApp::CreateMainWindow() {
    // The frame builds its pages in its constructor, before this pointer is assigned, so
    // GetMainFrame and GetTabCtrl still give null while the pages are being made.
    if (!m_pMainFrame) m_pMainFrame = std::make_unique<CMainFrame>(this);
    return m_pMainFrame.get();
}

bool CKestrovaApp::OpenBus() {
    if (m_options.driverFactory) return true;
    if (m_options.emulateBus.isEmpty() && !m_options.emulateGiven) {
        if (!m_options.emulateDumpDir.isEmpty()) {
            m_strStartError =
                "--emulate-dump needs --emulate: only the emulated sampler can show what it received";
            return false;
        }
        if (!m_options.emulateMemoryDir.isEmpty()) {
            m_strStartError =
                "--emulate-memory needs --emulate: only the emulated sampler keeps its memory in a folder";
            return false;
        }
        return true;
    }
    std::string error;
    m_pEmulatedBus = CEmulatedBus::Create(m_options.emulateBus.toStdString(), error);
    if (!m_pEmulatedBus) {
        m_strStartError = "the --emulate description \"" + m_options.emulateBus +
                          "\" is wrong: " + QString::fromStdString(error);
        return false;
    }
    const std::string memory = m_options.emulateMemoryDir.toStdString();
    CEmulatedSampler* sampler = m_pEmulatedBus->FirstSampler();
    if (!memory.empty() && sampler != nullptr) {
        // Held until the program ends: a command on the same folder meanwhile would be saved over.
        m_pMemoryFolder = std::make_unique<CSampleMemoryFolder>(memory);
        if (!OpenMemoryFolder(
                *m_pMemoryFolder, *sampler, false, {}, {},
                [](const std::string& line) {
                    std::fprintf(stderr, "kestrova: --emulate-memory: %s\n", line.c_str());
                },
                error)) {
            m_pMemoryFolder.reset();
            m_strStartError =
                "--emulate-memory " + m_options.emulateMemoryDir + ": " + QString::fromStdString(error);
            return false;
        }
        // Kept after each operation, as the CLI keeps it after each command: a kill loses nothing done.
        CWorkerThread::SetAfterEachOperation([this]() -> std::function<void()> {
            const QString text = KeepEmulatedMemory();
            if (text.isEmpty()) return {};
            return [this, text] { m_pMessageBox->Show(m_pMainFrame.get(), QMessageBox::Warning, text); };
        });
    }
    return true;
}

QString CKestrovaApp::KeepEmulatedMemory() {
    std::lock_guard lock(m_memoryMutex);
    CEmulatedSampler* sampler = m_pEmulatedBus ? m_pEmulatedBus->FirstSampler() : nullptr;
    if (!m_pMemoryFolder || sampler == nullptr) return {};
    std::string error;
    switch (m_pMemoryFolder->Save(sampler->StoredSamples(), error)) {
    case CSampleMemoryFolder::Saved::Kept:
        return {};
    case CSampleMemoryFolder::Saved::KeptUnflushed:
        return "The emulated sampler's memory was kept in " + m_options.emulateMemoryDir + ", but " +
               QString::fromStdString(error);
    case CSampleMemoryFolder::Saved::Failed:
        break;
    }
    return "The emulated sampler's memory could not be kept in " + m_options.emulateMemoryDir + ": " +
           QString::fromStdString(error) +
           ". The folder holds what it held before; what the last operation changed is lost when the "
           "program ends.";
}

std::shared_ptr<IScsiDriver> CKestrovaApp::CreateDriver() {
    if (m_options.driverFactory) return m_options.driverFactory();
    if (m_pEmulatedBus) return m_pEmulatedBus;
    return CreatePlatformScsiDriver();
}

std::optional<SetupReport> CKestrovaApp::CheckSetup() const {
    if (m_options.setupCheck) return m_options.setupCheck();
    if (m_options.driverFactory || m_pEmulatedBus) return std::nullopt;
    return RunSetupCheck();
}

CScsiPort* CKestrovaApp::CreateScsiPort(int scanArg) {
    // The old port goes before the new one is built; assigning alone would have both alive for a
    // moment, each with its driver. Pointers from an earlier GetScsiPort or CreateScsiPort call
    // dangle from here on.
    m_pScsiPort.reset();
    m_pScsiPort = std::make_unique<CScsiPort>(CreateDriver());
    m_pScsiPort->m_strListingPath = m_strListingPath;
    m_pScsiPort->Rescan(scanArg);
    return m_pScsiPort.get();
}

CPageTabCtrl* CKestrovaApp::GetTabCtrl() const {
    return m_pMainFrame ? m_pMainFrame->GetTabCtrl() : nullptr;
}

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

CSamplerSearch* CKestrovaApp::GetSamplerSearch() const {
    CPreferencesPage* page = GetPreferencesPage();
    return page ? &page->GetSearch() : nullptr;
}

void CKestrovaApp::ShowNotVerified(bool samplerGone) {
    if (CPreferencesPage* page = GetPreferencesPage()) page->ShowNotVerified(samplerGone);
}

void CKestrovaApp::SetPacketPause(int milliseconds) {
    // The limited value is both used and stored: -5 becomes 0, and anything above kPacketPauseMax
    // becomes kPacketPauseMax.
    m_nPacketPause = std::clamp(milliseconds, 0, kPacketPauseMax);
    WritePacketPause(Settings(), m_nPacketPause);
}

std::unique_ptr<IMidiPorts> CKestrovaApp::CreateMidiPorts() const {
    if (m_options.midiPorts) return m_options.midiPorts();
    if (m_pEmulatedBus) return std::make_unique<CEmulatedMidiPorts>(m_pEmulatedBus);
    return CreatePlatformMidiPorts();
}

bool CKestrovaApp::SetMidiChoice(const MidiPortChoice& choice, std::string& error) {
    // Another port or device number may reach another device: it must identify itself again.
    if (!(choice == m_midiChoice)) m_midiSampler.reset();
    m_midiChoice = choice;
    WriteMidiPortChoice(Settings(), choice);
    return Settings().Sync(error);
}

void CKestrovaApp::WriteEmulatorDump() {
    if (!m_pEmulatedBus) return;
    std::string error;
    if (m_pMemoryFolder) {
        CWorkerThread::SetAfterEachOperation({});
        if (const QString text = KeepEmulatedMemory(); !text.isEmpty())
            std::fprintf(stderr, "kestrova: %s\n", qPrintable(text));
    }
    if (m_options.emulateDumpDir.isEmpty()) return;
    if (!m_pEmulatedBus->WriteDump(m_options.emulateDumpDir.toStdString(), error))
        std::fprintf(stderr, "kestrova: %s\n", error.c_str());
    else
        std::fprintf(stderr, "kestrova: what the emulated sampler received is in %s\n",
                     qPrintable(m_options.emulateDumpDir));
}
