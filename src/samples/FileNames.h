#pragma once

#include <string>

#include "base/SamplerNameLength.h"

// The sample name of a path: the text after the last separator (the whole path when there is none)
// with its last four characters dropped, whatever they are; four characters or fewer give "".
// On Windows both '\' and '/' separate folders; elsewhere only '/', and '\' is part of a file name.
std::string SampleNameFromPath(const std::string& path);
std::string SampleNameFromPath(const std::string& path, bool bWindowsSeparators);

// The sampler's name for any sound file: its file name as if it ended in .wav, whatever its extension.
std::string SamplerNameFromSource(const std::string& path);

// A name as the sampler can show it: at most 16 printable ASCII characters and no space at the end.
// Other characters are transliterated (AsciiFor: "Пианино" becomes "Pianino", ß "ss"); '_' stands only
// where nothing fits. The text is read as UTF-8; a byte that is not part of a whole UTF-8 character
// counts as one character.
std::string SamplerName(const std::string& text);
