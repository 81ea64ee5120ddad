#include "samples/SystemTransliteration.h"

std::string SystemTransliteration(uint32_t) {
    // No transliteration of the system's to ask: the tables of AsciiFor are all there is.
    return "";
}
