#pragma once

#include <string>

#include "settings/ISettingsStore.h"

// The per-user settings in the Windows registry, as the desktop program's QSettings keeps them there:
// HKEY_CURRENT_USER\<key>\<section>, one string value (REG_SZ) per key. Values that a person or another
// program stored as numbers (REG_DWORD, REG_QWORD) read as their decimal text; other kinds as absent.
class CWindowsRegistrySettingsStore : public ISettingsStore {
  public:
    // key below HKEY_CURRENT_USER, in UTF-8, e.g. kRegistrySettingsKey.
    explicit CWindowsRegistrySettingsStore(std::string key);

    bool ReadValue(const std::string& section, const std::string& key, std::string& value) const override;
    void WriteValue(const std::string& section, const std::string& key, const std::string& value) override;

    // "HKEY_CURRENT_USER\Software\Kestrova\...", for messages.
    std::string Location() const;
    // Empty while every write reached the registry; else why the last one did not.
    const std::string& WriteError() const { return m_writeError; }

  private:
    std::string m_key;
    std::string m_writeError;
};

// The key of the desktop program's settings, and the one of an emulated sampler beside it.
inline constexpr const char* kRegistrySettingsKey =
    "Software\\Kestrova\\Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)";
inline constexpr const char* kRegistryEmulatedSettingsKey =
    "Software\\Kestrova\\Kestrova - SMDI over Scsi Pass-Through Interface (SPTI) (emulated)";
