#pragma once

#include <string>

// Keywords, file name extensions and sample names are compared without case, ASCII letters only: the
// other bytes of a name (UTF-8) stay as they are.
inline std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Without the spaces, tabs and line ends around it.
inline std::string TrimSpace(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}
