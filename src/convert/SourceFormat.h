#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/ChannelLayout.h"

// What libsndfile says a file holds, in plain terms.
struct SourceFormat {
    std::string m_strContainer; // "WAV", "AIFF", "FLAC", "Ogg Vorbis", "Opus", "MP3", "W64", "RF64", "CAF"
    int m_nBits = 0;            // bits of integer PCM; 32 or 64 for float; 0 for lossy codecs
    bool m_bFloat = false;
    bool m_bLossy = false;
    std::string m_strCodec;    // the codec of a source that is not plain PCM: "MP3", "Vorbis", "ADPCM"
    bool m_bExactTo16 = false; // 8- or 16-bit integer PCM: converts to 16 bits without dither
    uint32_t m_nRate = 0;
    int m_nChannels = 0;
    uint64_t m_nFrames = 0; // 0 when m_bLengthKnown is false
    bool m_bLengthKnown =
        true; // false: a stream without a length (streamed FLAC, cut Ogg, MP3); read to the end
    uint64_t m_nDeclaredFrames = 0; // what the WAV/AIFF data chunk declares; 0 when it declares nothing
    std::vector<Speaker> m_layout;  // where each channel plays; empty when the file does not say

    // "24-bit 96 kHz stereo FLAC", "32-bit float 44.1 kHz mono WAV", "48 kHz 6-channel Opus".
    std::string Description() const;
    // The source's depth for a list cell: "24", "32f", "8", "mp3".
    std::string BitsText() const;
};

// "96", "44.1", "22.05": a rate in kHz without trailing zeros.
std::string KiloHertzText(uint32_t rate);
std::string ChannelsText(int channels);
