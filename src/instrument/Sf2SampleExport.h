#pragma once

#include <cstdint>
#include <string>

namespace sf2bank {
class CBank;
}
class CConvertCache;

// Where one side of a sample lies in the bank's sample data, in points.
struct SoundFontPiece {
    uint64_t m_nStart = 0;
    uint32_t m_nFrames = 0;
};

// Writes a piece of the bank's sample data, or a left and right pair of equal length, as a WAV file in the
// cache, read from the open bank in pieces: 16-bit data as the sampler takes it, 24-bit data (with sm24)
// as a 24-bit file for the list's conversion. The cache name is the bank's identity and the pieces'
// places, so the same zone opened again comes out of the cache. false with `error`.
bool ExportSoundFontSample(sf2bank::CBank& bank, const SoundFontPiece& left, const SoundFontPiece* right,
                           uint32_t rate, const std::string& name, CConvertCache& cache, std::string& out,
                           std::string& error);
