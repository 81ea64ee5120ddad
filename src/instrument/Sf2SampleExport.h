#pragma once

#include <string>

namespace sf2 {
class Sample;
}
class CConvertCache;

// Writes one sample of a SoundFont bank, or a left and right pair of equal length, as a WAV file in the
// cache, read from the bank in pieces: 16-bit data as the sampler takes it, 24-bit data (with sm24) as a
// 24-bit file for the list's conversion. An index of -1 means no right sample. false with `error`.
bool ExportSoundFontSample(const std::string& bankPath, sf2::Sample* left, int leftIndex, sf2::Sample* right,
                           int rightIndex, CConvertCache& cache, std::string& out, std::string& error);
