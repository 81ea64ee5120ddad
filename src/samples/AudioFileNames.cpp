#include "samples/AudioFileNames.h"
#include "base/AsciiText.h"

#include <algorithm>

const std::vector<std::string>& ConvertibleExtensions() {
    static const std::vector<std::string> extensions = {".wav",  ".aif", ".aiff", ".aifc", ".flac", ".ogg",
                                                        ".opus", ".mp3", ".w64",  ".rf64", ".caf"};
    return extensions;
}

bool IsConvertibleFileName(const std::string& name) {
    std::string trimmed = name;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    const size_t dot = trimmed.find_last_of('.');
    const size_t slash = trimmed.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = AsciiLower(trimmed.substr(dot));
    const auto& known = ConvertibleExtensions();
    return std::find(known.begin(), known.end(), ext) != known.end();
}
