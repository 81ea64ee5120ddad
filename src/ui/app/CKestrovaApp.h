#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "detect/IScsiPortHolder.h"
#include "midilink/MidiSampler.h"
#include "midilink/RangesAfterTransfer.h"
#include "scsi/SetupCheck.h"
#include "settings/MidiPortSetting.h"

class CEmulatedBus;
class CSampleMemoryFolder;
class CMainFrame;
class CPageTabCtrl;
class CPreferencesPage;
class CScsiPort;
class IDesktopOpener;
class IMidiPorts;
class IMessageBox;
class IScsiDriver;
class ISettingsStore;
class CSamplerSearch;
class QSettings;
class QTemporaryDir;
class CQtSettingsStore;
class ISoundPlayer;

// Organisation and application name of the settings store, and the texts the window shows.
inline constexpr const char* kSettingsOrganisation = "Kestrova";
inline constexpr const char* kApplicationTitle = "Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)";
inline constexpr const char* kWindowTitle = "Kestrova - SCSI Sample Batch Transfer over SMDI/SPTI";
inline constexpr const char* kVersionText = "1, 1, 3, 0 Beta";

// How one run of the program is set up. main() fills it from the command line; tests fill it directly,
// so the whole window can be built over an emulated bus without parsing an argv.
struct KestrovaAppOptions {
    // "--emulate BUS", e.g. "0:5=A3000,0:0=disk"; empty: the platform's SCSI backend.
    QString emulateBus;
    // --emulate was given: an empty description then is an error, never the real bus.
    bool emulateGiven = false;
    // "--emulate-dump DIR": the emulated bus writes what it received there when the program ends.
    QString emulateDumpDir;
    // "--emulate-memory DIR": the emulated sampler starts with the samples kept there and keeps what it
    // holds there when the program ends.
    QString emulateMemoryDir;
    // An INI file used instead of the user's store (tests must never touch the real settings).
    QString settingsFile;
    // Replaces both the platform backend and the emulated bus (tests with a failing transport).
    std::function<std::shared_ptr<IScsiDriver>()> driverFactory;
    // Null: the real QMessageBox / QDesktopServices. Tests pass recorders.
    std::shared_ptr<IMessageBox> messageBox;
    std::shared_ptr<IDesktopOpener> opener;
    // Null: the Sample Transfer page makes its own Qt Multimedia player.
    std::shared_ptr<ISoundPlayer> soundPlayer;
    // The pause after a search (100 ms); tests make it instant.
    std::function<void(int ms)> searchPause;
    // The setup check shown after a failed search. Null: the system's own on the platform backend, none
    // on an emulated bus or a test driver (their findings would be about this computer, not that bus).
    std::function<SetupReport()> setupCheck;
    // Where converted files are kept; empty: the user's cache folder.
    std::string convertCacheFolder;
    // Replaces the MIDI ports (tests that hold a dump half way).
    std::function<std::unique_ptr<IMidiPorts>()> midiPorts;
};

// The application object: owns the one CScsiPort, the bus driver, the settings store, the wrappers for
// message boxes and the desktop, and the main window. Create it after the QApplication.
class CKestrovaApp : public QObject, public IScsiPortHolder {
    Q_OBJECT
  public:
    explicit CKestrovaApp(KestrovaAppOptions options = {}, QObject* parent = nullptr);
    ~CKestrovaApp() override;
    CKestrovaApp(const CKestrovaApp&) = delete;
    CKestrovaApp& operator=(const CKestrovaApp&) = delete;

    // Builds the driver (or the emulated bus) and the settings store. False with StartError() when the
    // "--emulate" text cannot be read; the program then says so and ends.
    bool Init();
    const QString& StartError() const { return m_strStartError; }

    // Builds the main window with its pages (once; a second call returns the same window). Not shown.
    CMainFrame* CreateMainWindow();

    // The current port, possibly null (no search yet).
    CScsiPort* GetScsiPort() override { return m_pScsiPort.get(); }
    // Deletes the current port, makes a new one over a fresh driver, rescans with scanArg, returns it.
    CScsiPort* CreateScsiPort(int scanArg);
    CScsiPort* CreateScsiPort() override { return CreateScsiPort(0); }
    // Where a new port writes "DeviceNames.txt" when a search lists the devices.
    void SetListingPath(std::string path) { m_strListingPath = std::move(path); }
    // The driver a new port gets: the emulated bus (the same one for every port of the run), or a new
    // instance of the platform backend so that each search sees the devices as they are now.
    std::shared_ptr<IScsiDriver> CreateDriver();
    // The emulated bus of "--emulate", or null.
    CEmulatedBus* GetEmulatedBus() const { return m_pEmulatedBus.get(); }
    bool IsEmulated() const { return m_pEmulatedBus != nullptr; }

    // The program's settings, and a QSettings on the same file for values of the window alone (on a
    // scratch file when the store refused its file: a FIFO or a folder in its place).
    ISettingsStore& Settings() const;
    QSettings& QtSettings() const { return *m_pQtSettings; }
    QString QtSettingsFileName() const;

    // Page lock of the tab control (see CPageTabCtrl); false until a search succeeds.
    void SetAllowSwitch(bool allow);
    bool GetAllowSwitch() const;
    CPageTabCtrl* GetTabCtrl() const;
    CPreferencesPage* GetPreferencesPage() const;
    // The search of the Preferences page: IsSamplerIdentified is the gate of every transfer.
    CSamplerSearch* GetSamplerSearch() const;
    // The one place that shows "Not Verified" when the sampler does not answer as expected; samplerGone:
    // it no longer counts as identified, so Preferences also says what to do.
    void ShowNotVerified(bool samplerGone = true);
    // "Pause between packets" in milliseconds, read from the settings at Init.
    int PacketPause() const { return m_nPacketPause; }
    void SetPacketPause(int milliseconds);

    // The MIDI ports there are: one per emulated sampler on the emulated bus, else this platform's.
    std::unique_ptr<IMidiPorts> CreateMidiPorts() const;
    // The MIDI port chosen on the Preferences page (none: empty port), read from the settings at Init.
    const MidiPortChoice& MidiChoice() const { return m_midiChoice; }
    // Kept in the settings at once; false with a sentence when the file could not be written (the choice
    // then lasts until the program ends).
    bool SetMidiChoice(const MidiPortChoice& choice, std::string& error);
    // Whether the identified sampler takes SMDI's Transmit MIDI Message, as far as it was tried; a new
    // search forgets it. Window thread only.
    SmdiMidiTaken SmdiMidi() const { return m_smdiMidi; }
    void SetSmdiMidi(SmdiMidiTaken taken) { m_smdiMidi = taken; }
    // The sampler chosen "on MIDI": the last look on the MIDI port identified it. The transfer and memory
    // pages then use the Sample Dump Standard on that port. A new SCSI search or another port or device
    // number forgets it. Window thread only.
    const std::optional<MidiSamplerChoice>& MidiSampler() const { return m_midiSampler; }
    void SetMidiSampler(std::optional<MidiSamplerChoice> sampler) { m_midiSampler = std::move(sampler); }

    IMessageBox& MessageBox() const { return *m_pMessageBox; }
    IDesktopOpener& DesktopOpener() const { return *m_pOpener; }
    // Null unless the options gave one (the page then uses its own).
    std::shared_ptr<ISoundPlayer> SoundPlayerOverride() const { return m_options.soundPlayer; }

    // The donation page and the feedback address, read from the settings once at Init (the search thread
    // uses the store afterwards, so the window does not read it while a search runs).
    const QString& DonationUrl() const { return m_strDonationUrl; }
    const QString& FeedbackAddress() const { return m_strFeedbackAddress; }

    // The report of the last "Test the sampler", for the Bug Report dialog; empty before the first.
    const QString& LastProbeReport() const { return m_strLastProbeReport; }
    void SetLastProbeReport(const QString& report) { m_strLastProbeReport = report; }

    const KestrovaAppOptions& Options() const { return m_options; }
    // What the setup check finds, or nothing when the bus is not this computer's.
    std::optional<SetupReport> CheckSetup() const;

  private:
    bool OpenBus();
    void WriteEmulatorDump();
    // Saves the emulated memory into its folder (any thread); the sentence for the window when that
    // failed, else empty.
    QString KeepEmulatedMemory();

    KestrovaAppOptions m_options;
    QString m_strStartError;
    std::shared_ptr<CEmulatedBus> m_pEmulatedBus;
    std::unique_ptr<CSampleMemoryFolder> m_pMemoryFolder; // locked while the program runs
    std::mutex m_memoryMutex;                             // one save at a time
    std::unique_ptr<CQtSettingsStore> m_pSettingsStore;
    std::unique_ptr<QTemporaryDir> m_pScratchDir; // holds the window's values when the file is refused
    std::unique_ptr<QSettings> m_pQtSettings;
    std::string m_strListingPath = "DeviceNames.txt";
    QString m_strDonationUrl;
    QString m_strFeedbackAddress;
    QString m_strLastProbeReport;
    int m_nPacketPause = 10;
    MidiPortChoice m_midiChoice;
    SmdiMidiTaken m_smdiMidi = SmdiMidiTaken::Untried;
    std::optional<MidiSamplerChoice> m_midiSampler;
    std::shared_ptr<IMessageBox> m_pMessageBox;
    std::shared_ptr<IDesktopOpener> m_pOpener;
    std::unique_ptr<CScsiPort> m_pScsiPort;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
