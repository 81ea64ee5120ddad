#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "settings/ISettingsStore.h"

// The desktop program's settings file without Qt: the INI format that QSettings writes on Linux
// ("[Settings]" groups, keys escaped with %XX, values with C escapes and quotes), read as hostile input.
// Lines and groups that are not ours are kept as they are when the file is written back.
class CIniSettingsStore : public ISettingsStore {
  public:
    // The file QSettings uses for organisation "Kestrova", application
    // "Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)": $XDG_CONFIG_HOME (or ~/.config)/Kestrova/...
    CIniSettingsStore();
    explicit CIniSettingsStore(std::string path);
    ~CIniSettingsStore() override;
    CIniSettingsStore(const CIniSettingsStore&) = delete;
    CIniSettingsStore& operator=(const CIniSettingsStore&) = delete;

    bool ReadValue(const std::string& section, const std::string& key, std::string& value) const override;
    void WriteValue(const std::string& section, const std::string& key, const std::string& value) override;

    static std::string DefaultFileName();
    // The user's file with " (emulated)" before ".ini".
    static std::string EmulatedFileName();

    // Every key that holds a text of ours, with its value, as ReadValue reads it.
    std::map<std::pair<std::string, std::string>, std::string> ReadAll() const;

    const std::string& FileName() const { return m_path; }
    // Writes the changes (atomically: a new file renamed over the old one). False, with the reason, when
    // the file could not be written; also when it was not a regular file and so is left alone (the values
    // then last until the program ends).
    bool Sync(std::string& error) override;
    bool Sync() {
        std::string ignored;
        return Sync(ignored);
    }
    const std::string& Error() const { return m_error; }

    // For tests: the QSettings forms of a value and a key.
    static std::string EscapeValue(const std::string& value);
    static bool UnescapeValue(const std::string& text, std::string& value);
    static std::string EscapeKey(const std::string& key);
    static std::string UnescapeKey(const std::string& key);

  private:
    struct Line {
        std::string text;    // as read (kept for lines that are not ours, or not changed)
        std::string section; // unescaped group name the line belongs to
        std::string key;     // unescaped key; empty for comments, blank lines and group headers
        bool header = false;
    };
    void Load();
    static std::vector<Line> ParseLines(const std::string& text);
    static bool ValueOf(const Line& line, std::string& value);
    static std::map<std::pair<std::string, std::string>, std::string>
    ValuesOf(const std::vector<Line>& lines);
    static void StandAlone(Line& line);

    std::string m_path;
    std::vector<Line> m_lines;
    bool m_dirty = false;
    bool m_readable = true;
    std::string m_error;
};
