#include "samples/SystemTransliteration.h"

#include <iconv.h>
#include <locale.h>

namespace {

std::string Utf8Of(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

} // namespace

std::string SystemTransliteration(uint32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) return "";
    // glibc transliterates by the thread's locale: the C locale's tables, so that every program and every
    // user's settings give the same names.
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t before = plain ? uselocale(plain) : locale_t(nullptr);
    iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    // iconv_open says it failed with (iconv_t)-1.
    if (cd == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr)
        if (plain) uselocale(before);
        return "";
    }
    std::string in = Utf8Of(codePoint);
    char out[32];
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = out;
    size_t toLeft = sizeof out;
    const size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    if (plain) uselocale(before);
    if (done == size_t(-1) || fromLeft != 0) return "";
    return std::string(out, size_t(to - out));
}
