/*
 * Builds typed access on the virtual ReadValue and WriteValue: numbers travel as decimal text, and
 * a missing or unusable value yields the caller's default, so callers cannot tell the two apart.
 */
#include "settings/ISettingsStore.h"

#include <charconv>

int ISettingsStore::GetProfileInt(const std::string& section, const std::string& key,
                                  int defaultValue) const {
    std::string text;
    if (!ReadValue(section, key, text) || text.empty()) return defaultValue;
    size_t begin = 0;
    if (text[0] == '+') begin = 1; // from_chars takes no plus sign
    // With the plus skipped, from_chars would accept the minus of "+-5" and return -5.
    if (begin == 1 && text.size() > 1 && text[1] == '-') return defaultValue;
    int value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // An overflow sets error, trailing characters as in "12ms" leave end short of last, and a lone
    // "+" makes first equal last.
    if (error != std::errc() || end != last || first == last) return defaultValue;
    return value;
}

std::string ISettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue, size_t maxLength) const {
    std::string text;
    // The limit counts bytes, and a longer text is replaced whole, not cut.
    if (!ReadValue(section, key, text) || text.size() > maxLength) return defaultValue;
    return text;
}

void ISettingsStore::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    WriteValue(section, key, std::to_string(value));
}

void ISettingsStore::WriteProfileString(const std::string& section, const std::string& key,
                                        const std::string& value) {
    WriteValue(section, key, value);
}
