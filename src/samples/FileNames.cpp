/*
 * Turns a path or free text into a name for the sampler. SamplerNameFromSource swaps the extension
 * for a four-character one, lets SampleNameFromPath cut folder and ending, and passes the rest
 * through SamplerName, which maps it to printable ASCII and limits its length.
 */
#include "samples/FileNames.h"

#include "samples/Utf8.h"

#include <algorithm>
#include <cstdint>

std::string SampleNameFromPath(const std::string& path, bool bWindowsSeparators) {
    size_t cut = path.find_last_of(bWindowsSeparators ? "\\/" : "/");
    std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    // Without the length test, a name under four characters would wrap the unsigned subtraction
    // and come back whole.
    return file.size() <= 4 ? std::string() : file.substr(0, file.size() - 4);
}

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

} // namespace

std::string SamplerName(const std::string& text) {
    std::string name;
    for (size_t i = 0; i < text.size() && name.size() < kSamplerNameLength;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            name += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '_';
            ++i;
            continue;
        }
        size_t length = 0;
        const uint32_t cp = DecodeUtf8(text, i, length);
        // No character could be decoded here, so step over one byte; adding the zero length would
        // loop forever.
        if (length == 0) {
            name += '_';
            ++i;
            continue;
        }
        // The table is indexed from U+00C0: é (U+00E9) is entry 41, "e". Its empty entries, such
        // as U+00D7, end up as '_' like everything outside the range.
        const char* plain = cp >= 0xC0 && cp <= 0x17F ? kLatinLetters[cp - 0xC0] : "";
        name += *plain ? plain : "_";
        i += length;
    }
    // A two-letter replacement can overshoot: 15 characters followed by ß make 17, and the second
    // s is cut.
    name.resize(std::min(name.size(), kSamplerNameLength));
    return name;
}

std::string SamplerNameFromSource(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "v1.2/kick" has no extension and still
    // gives "kick". "drums/kick.flac" becomes "drums/kick.wav", then "kick".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return SamplerName(SampleNameFromPath((hasExt ? path.substr(0, dot) : path) + ".wav"));
}
