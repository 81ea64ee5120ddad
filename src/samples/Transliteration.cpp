#include "samples/Transliteration.h"

#include "samples/SystemTransliteration.h"

namespace {

// Plain letters for U+00C0..U+017F; "" where the character is no letter.
constexpr const char* kLatinLetters[] = {
    "A", "A", "A",  "A",  "A", "A", "AE", "C",  // U+00C0
    "E", "E", "E",  "E",  "I", "I", "I",  "I",  // U+00C8
    "D", "N", "O",  "O",  "O", "O", "O",  "",   // U+00D0
    "O", "U", "U",  "U",  "U", "Y", "Th", "ss", // U+00D8
    "a", "a", "a",  "a",  "a", "a", "ae", "c",  // U+00E0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",  // U+00E8
    "d", "n", "o",  "o",  "o", "o", "o",  "",   // U+00F0
    "o", "u", "u",  "u",  "u", "y", "th", "y",  // U+00F8
    "A", "a", "A",  "a",  "A", "a", "C",  "c",  // U+0100
    "C", "c", "C",  "c",  "C", "c", "D",  "d",  // U+0108
    "D", "d", "E",  "e",  "E", "e", "E",  "e",  // U+0110
    "E", "e", "E",  "e",  "G", "g", "G",  "g",  // U+0118
    "G", "g", "G",  "g",  "H", "h", "H",  "h",  // U+0120
    "I", "i", "I",  "i",  "I", "i", "I",  "i",  // U+0128
    "I", "i", "IJ", "ij", "J", "j", "K",  "k",  // U+0130
    "k", "L", "l",  "L",  "l", "L", "l",  "L",  // U+0138
    "l", "L", "l",  "N",  "n", "N", "n",  "N",  // U+0140
    "n", "n", "N",  "n",  "O", "o", "O",  "o",  // U+0148
    "O", "o", "OE", "oe", "R", "r", "R",  "r",  // U+0150
    "R", "r", "S",  "s",  "S", "s", "S",  "s",  // U+0158
    "S", "s", "T",  "t",  "T", "t", "T",  "t",  // U+0160
    "U", "u", "U",  "u",  "U", "u", "U",  "u",  // U+0168
    "U", "u", "U",  "u",  "W", "w", "Y",  "y",  // U+0170
    "Y", "Z", "z",  "Z",  "z", "Z", "z",  "s",  // U+0178
};

// U+0400..U+045F as glibc's transliteration gives them (and E and I for the two it leaves out).
constexpr const char* kCyrillic[] = {
    "E",  "YO",  "DJ", "G`",  "YE", "Z`", "I",  "YI", // U+0400
    "J",  "L`",  "N`", "TSH", "K`", "I",  "U`", "DH", // U+0408
    "A",  "B",   "V",  "G",   "D",  "E",  "ZH", "Z",  // U+0410
    "I",  "J",   "K",  "L",   "M",  "N",  "O",  "P",  // U+0418
    "R",  "S",   "T",  "U",   "F",  "X",  "CZ", "CH", // U+0420
    "SH", "SHH", "A`", "Y`",  "`",  "E`", "YU", "YA", // U+0428
    "a",  "b",   "v",  "g",   "d",  "e",  "zh", "z",  // U+0430
    "i",  "j",   "k",  "l",   "m",  "n",  "o",  "p",  // U+0438
    "r",  "s",   "t",  "u",   "f",  "x",  "cz", "ch", // U+0440
    "sh", "shh", "``", "y`",  "`",  "e`", "yu", "ya", // U+0448
    "e",  "yo",  "dj", "g`",  "ye", "z`", "i",  "yi", // U+0450
    "j",  "l`",  "n`", "tsh", "k`", "i",  "u`", "dh", // U+0458
};

// U+0370..U+03CF likewise.
constexpr const char* kGreek[] = {
    "H",  "h", "SS", "ss", "#", "#`", "W", "w",  // U+0370
    "",   "",  "i",  "s",  "s", "s",  "",  "J",  // U+0378
    "",   "",  "",   "",   "`", "`",  "A", ";",  // U+0380
    "E",  "I", "I",  "",   "O", "",   "Y", "O",  // U+0388
    "I",  "A", "V",  "G",  "D", "E",  "Z", "I",  // U+0390
    "TH", "I", "K",  "L",  "M", "N",  "X", "O",  // U+0398
    "P",  "R", "",   "S",  "T", "Y",  "F", "CH", // U+03A0
    "PS", "O", "I",  "Y",  "a", "e",  "i", "i",  // U+03A8
    "y",  "a", "v",  "g",  "d", "e",  "z", "i",  // U+03B0
    "th", "i", "k",  "l",  "m", "n",  "x", "o",  // U+03B8
    "p",  "r", "s",  "s",  "t", "y",  "f", "ch", // U+03C0
    "ps", "o", "i",  "y",  "o", "y",  "o", "&",  // U+03C8
};

} // namespace

std::string AsciiFor(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return std::string(1, char(cp));
    if (cp >= 0xC0 && cp <= 0x17F) return kLatinLetters[cp - 0xC0];
    if (cp >= 0x370 && cp < 0x3D0) return kGreek[cp - 0x370];
    if (cp >= 0x400 && cp < 0x460) return kCyrillic[cp - 0x400];
    if (cp == 0x490) return "G`";
    if (cp == 0x491) return "g`";
    if (cp < 0xA0) return ""; // control characters
    // Spaces, dashes, quotes and the ellipsis as glibc's tables give them, so that they read alike on
    // systems that have no transliteration to ask.
    if (cp == 0xA0) return " ";
    if (cp == 0x2014) return "--";
    if (cp >= 0x2010 && cp <= 0x2015) return "-";
    if (cp == 0x2018 || cp == 0x2019 || cp == 0x201B) return "'";
    if (cp == 0x201A) return ",";
    if (cp == 0x201C || cp == 0x201D || cp == 0x201F) return "\"";
    if (cp == 0x201E) return ",,";
    if (cp == 0x2026) return "...";
    // Everything else as the system's own transliteration has it, where there is one.
    std::string plain;
    for (const char c : SystemTransliteration(cp))
        if (c >= 0x20 && c < 0x7F && c != '?')
            plain += c;
        else
            return "";
    return plain;
}
