#pragma once

#include <cstdint>
#include <string>

// The system's own transliteration of one character into ASCII (glibc: iconv's //TRANSLIT); "" where
// there is none or it knows none. May hold '?' where it found nothing.
std::string SystemTransliteration(uint32_t codePoint);
