#pragma once

#include <map>
#include <string>

#include "settings/ISettingsStore.h"

// Settings held in memory: for tests, and for the CLI when no settings file can be used.
class CMemorySettingsStore : public ISettingsStore {
  public:
    bool ReadValue(const std::string& section, const std::string& key, std::string& value) const override;
    void WriteValue(const std::string& section, const std::string& key, const std::string& value) override;

    // section + "/" + key -> text, open to tests that plant hostile values.
    std::map<std::string, std::string> m_values;
};
