#pragma once

#include <string>

// Section that holds every remembered value of the search.
inline constexpr const char* kSettingsSection = "Settings";

// The per-user settings store (the GUI and the CLI use QSettings, tests an in-memory map).
// Values are kept as text; the profile helpers below read them as hostile input.
class ISettingsStore {
  public:
    virtual ~ISettingsStore() = default;

    // false when the key is absent.
    virtual bool ReadValue(const std::string& section, const std::string& key, std::string& value) const = 0;
    virtual void WriteValue(const std::string& section, const std::string& key, const std::string& value) = 0;
    // Writes what changed to where the values live; false, with a sentence for people in error, when
    // they could not be kept there (they then last until the program ends).
    virtual bool Sync(std::string& error) {
        error.clear();
        return true;
    }

    // The whole text must be a decimal integer that fits an int; anything else gives the default.
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
    // Absent keys, and texts longer than maxLength, give the default.
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue, size_t maxLength = 512) const;
    void WriteProfileInt(const std::string& section, const std::string& key, int value);
    void WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
};
