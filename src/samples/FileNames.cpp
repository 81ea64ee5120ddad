#include "samples/FileNames.h"

#include "samples/Transliteration.h"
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
        if (length == 0) {
            name += '_';
            ++i;
            continue;
        }
        const std::string plain = AsciiFor(cp);
        name += plain.empty() ? "_" : plain;
        i += length;
    }
    name.resize(std::min(name.size(), kSamplerNameLength));
    // A cut between two words leaves no space at the end: the sampler would show it as part of the name.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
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
