#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "settings/ISettingsStore.h"

class QSettings;

// The settings store of the GUI and the CLI: QSettings, INI format, under the user's config folder,
// organisation "Kestrova", application "Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)".
// Only a regular file (or none yet) is read: a FIFO or a device in its place would block or never end,
// so then the values stay in memory and Sync says why.
class CQtSettingsStore : public ISettingsStore {
  public:
    CQtSettingsStore();
    // An explicit INI file (tests, or a settings file named on the command line).
    explicit CQtSettingsStore(const std::string& iniPath);
    ~CQtSettingsStore() override;

    bool ReadValue(const std::string& section, const std::string& key, std::string& value) const override;
    void WriteValue(const std::string& section, const std::string& key, const std::string& value) override;

    // The user's file with " (emulated)" before ".ini": an emulated sampler is remembered beside the
    // real one, never in its place.
    static std::string EmulatedFileName();

    // Where the values live, and whether the last write reached the file.
    std::string FileName() const;
    // False when something other than a regular file stands where the file should be.
    bool UsesFile() const { return m_settings != nullptr; }
    bool Sync();
    bool Sync(std::string& error) override;

  private:
    // Opens m_fileName unless something other than a regular file is in its place.
    void Open(const std::function<std::unique_ptr<QSettings>()>& make);
    std::string WriteProblem() const;

    std::string m_fileName;
    std::unique_ptr<QSettings> m_settings; // null when the file is refused
    std::string m_refused;                 // why, then
    std::map<std::string, std::string> m_memory;
};
