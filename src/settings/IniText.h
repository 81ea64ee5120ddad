#pragma once

#include <cstddef>
#include <string>

// The INI forms QSettings writes and reads, apart from any file.

std::string IniTrim(const std::string& text);
// The group of a header line: "General" holds keys without a group, "%General" the group General.
std::string IniSectionOf(const std::string& header);
std::string IniHeaderOf(const std::string& section);
// Where the line that starts at pos ends (its '\n', or the end of the text), as QSettings splits lines.
size_t IniLineEnd(const std::string& text, size_t pos);
// The line ends where its text ends when another line follows it: no open quote, no line-continuing
// backslash at its end.
bool IniLineStandsAlone(const std::string& text);
// QSettings' typed values: "@Variant(...)" and its like, "@Invalid()".
bool IniIsTypedValue(const std::string& text);
