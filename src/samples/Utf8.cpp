/*
 * Decodes one multi-byte sequence; failure shows in the length, which is set only after the last
 * check.
 */
#include "samples/Utf8.h"

uint32_t DecodeUtf8(const std::string& text, size_t i, size_t& length) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    length = 0;
    size_t need = 0;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        need = 1, cp = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        need = 2, cp = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        need = 3, cp = lead & 0x07;
    else
        return 0;
    // The last continuation byte sits at i + need and must lie inside the text.
    if (i + need >= text.size()) return 0;
    for (size_t k = 1; k <= need; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above 0x10FFFF: E0 80 80 would decode to 0.
    if ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    length = need + 1;
    return cp;
}
