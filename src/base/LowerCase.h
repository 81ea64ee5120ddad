#pragma once

#include <cctype>
#include <string>

// Names compared without regard to case (presets, opcodes, emulator options), byte by byte.
inline std::string LowerCase(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
