/*
 * Builds the texts that describe a source format: a full phrase for people and a short lower-case
 * tag for its sample encoding.
 */
#include "convert/SourceFormat.h"

#include <cstdio>

std::string KiloHertzText(uint32_t rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", rate / 1000.0);
    std::string s = text;
    // 44100 gives "44.100" and then "44.1"; 48000 loses its zeros and then the bare point, giving
    // "48".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string ChannelsText(int channels) {
    if (channels == 1) return "mono";
    if (channels == 2) return "stereo";
    return std::to_string(channels) + "-channel";
}

std::string SourceFormat::Description() const {
    std::string text;
    if (!m_bLossy && m_nBits > 0) text = std::to_string(m_nBits) + "-bit " + (m_bFloat ? "float " : "");
    return text + KiloHertzText(m_nRate) + " kHz " + ChannelsText(m_nChannels) + " " + m_strContainer;
}

std::string SourceFormat::BitsText() const {
    // Lossy sources are named by codec, as "vorbis"; others by bits, as "24" or "32f".
    if (m_bLossy || m_nBits == 0) {
        std::string name;
        for (char c : m_strCodec.empty() ? m_strContainer : m_strCodec)
            if (c != ' ') name += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return name;
    }
    return std::to_string(m_nBits) + (m_bFloat ? "f" : "");
}
