#pragma once

#include <cstdint>
#include <string>

// The printable ASCII that stands for one character, as iconv's //TRANSLIT has it: letters lose their
// accents, Cyrillic and Greek are written in Latin letters (glibc's tables, the same in every locale),
// anything else as the system's transliteration gives it. "" where nothing fits.
std::string AsciiFor(uint32_t codePoint);
