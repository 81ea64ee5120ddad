#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/CliBus.h"
#include "cli/CliForward.h"
#include "cli/CliResult.h"
#include "detect/CSamplerSearch.h"
#include "detect/IPreferencesView.h"
#include "detect/IScsiPortHolder.h"

class CEmulatedBus;
class CSampleMemoryFolder;
class CScsiPort;
class ISettingsStore;

struct CliSessionOptions {
    CliBusOptions bus;
    std::string emulateDump;   // --emulate-dump DIR
    std::string emulateMemory; // --emulate-memory DIR
    std::string device;        // --device /dev/sgN or H:C:T:L
    bool noWait = false;       // --no-wait: a memory folder in use is an error, not a wait
};

// --emulate, --emulate-dump and --device.
void AddSessionOptions(CLI::App* command, CliSessionOptions& options);

// What a command that talks to the sampler shares: the bus, the one port, the settings and the
// search of the Preferences page. The sampler is identified (searched, verified, or checked at
// --device) before any SMDI message goes out.
class CliSession : public IScsiPortHolder {
  public:
    explicit CliSession(CliSessionOptions options);
    ~CliSession() override;

    // Opens the bus and the settings; false with a sentence in error.
    bool Open(std::string& error);
    // Open failed because Ctrl-C (or a signal that ends a program) stopped the wait for the memory folder.
    bool StoppedWaiting() const { return m_stoppedWaiting; }

    CScsiPort* CreateScsiPort() override;
    CScsiPort* GetScsiPort() override { return m_port.get(); }

    // The search of the Preferences page (remembered sampler first), or the check at --device.
    // listing: write DeviceNames.txt as holding Ctrl does. false with a sentence in error.
    bool Identify(bool listing, SearchOutcome& outcome, std::string& error);

    CSamplerSearch& Search() { return *m_search; }
    ISettingsStore& Settings() { return *m_settings; }
    // Where the remembered sampler is kept ("" when only in memory).
    const std::string& SettingsFile() const { return m_settingsFile; }
    // Empty when the last Identify left the settings in their file; else why they are not there.
    const std::string& SettingsError() const { return m_settingsError; }
    bool IsEmulated() const { return m_emulated != nullptr; }
    // The emulated bus after Open (null on real adapters): its samplers have MIDI ports too.
    std::shared_ptr<CEmulatedBus> EmulatedBus() const { return m_emulated; }
    // "2:0:5:0", the identified sampler's long name and its model number.
    std::string AddressText() const;
    // With --emulate-dump: the samples the emulated sampler received, as WAV files and manifest.json.
    bool WriteDump(std::string& error);
    // With --emulate-memory: what the emulated sampler holds now, kept for the next command (written only
    // where it changed). Kept when there is no memory folder.
    enum class Kept { Kept, KeptUnflushed, Failed };
    Kept KeepMemory(std::string& error);
    // The memory folder's damaged samples, one sentence each (none without a folder).
    std::vector<std::string> MemoryDamage() const;
    const CliSessionOptions& Options() const { return m_options; }
    // After Open or Identify returned false: the refusal for scripts ("no-sampler", "sampler-in-use",
    // "memory-in-use", "memory-folder", "usage") with its advice, and `message` as its words.
    CliResult Failure(const std::string& message) const;

  private:
    bool LoadMemory(std::string& error);
    bool ParseDevice(uint8_t address[4], std::string& error);

    CliSessionOptions m_options;
    std::shared_ptr<IScsiDriver> m_driver;
    std::shared_ptr<CEmulatedBus> m_emulated;
    std::unique_ptr<CScsiPort> m_port;
    std::unique_ptr<ISettingsStore> m_settings;
    std::string m_settingsFile;
    std::string m_settingsError;
    CNullPreferencesView m_view;
    std::unique_ptr<CSamplerSearch> m_search;
    std::unique_ptr<CSampleMemoryFolder> m_memoryFolder; // locked from Open to the end of the command
    std::string m_errorCode = "no-sampler";
    bool m_stoppedWaiting = false;
};
