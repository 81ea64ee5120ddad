/*
 * Keeps the settings in one map under the section, a slash and the key, so a later write to the
 * same pair replaces the earlier text.
 */
#include "settings/CMemorySettingsStore.h"

bool CMemorySettingsStore::ReadValue(const std::string& section, const std::string& key,
                                     std::string& value) const {
    auto it = m_values.find(section + "/" + key);
    if (it == m_values.end()) return false;
    value = it->second;
    return true;
}

void CMemorySettingsStore::WriteValue(const std::string& section, const std::string& key,
                                      const std::string& value) {
    m_values[section + "/" + key] = value;
}
