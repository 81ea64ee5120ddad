#pragma once

#include <memory>
#include <string>

#include "detect/ISettingsStore.h"

class QSettings;

// The settings store of the GUI and the CLI: QSettings, INI format, under the user's config folder,
// organisation "Kestrova", application "Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)".
class QtSettingsStore : public ISettingsStore {
  public:
    QtSettingsStore();
    // An explicit INI file (tests, or a settings file named on the command line).
    explicit QtSettingsStore(const std::string& iniPath);
    ~QtSettingsStore() override;

    bool ReadValue(const std::string& section, const std::string& key, std::string& value) const override;
    void WriteValue(const std::string& section, const std::string& key, const std::string& value) override;

    // The user's file with " (emulated)" before ".ini": an emulated sampler is remembered beside the
    // real one, never in its place.
    static std::string EmulatedFileName();

    // Where the values live, and whether the last write reached the file.
    std::string FileName() const;
    bool Sync();

  private:
    std::unique_ptr<QSettings> m_settings;
};
