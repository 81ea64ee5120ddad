#include "samples/InvalidReason.h"

#include <cstdio>

std::string WhyInvalid(const SampleEntry& e) {
    if (e.m_bValid == 1) return "";
    std::string why;
    auto add = [&why](const std::string& part) { why += (why.empty() ? "" : ", ") + part; };
    if (e.m_nFormatTag != 1) {
        char tag[64];
        std::snprintf(tag, sizeof tag, "format tag 0x%04X, not PCM", unsigned(e.m_nFormatTag));
        add(tag);
    }
    if (e.m_nBitsPerSample != 16) add(std::to_string(e.m_nBitsPerSample) + " bits (16 needed)");
    if (e.m_nChannels == 0 || e.m_nChannels > 2)
        add(std::to_string(e.m_nChannels) + " channels (1 or 2 needed)");
    if (e.m_nSampleRate < 2000 || e.m_nSampleRate > 48001)
        add(std::to_string(e.m_nSampleRate) + " Hz (2000 to 48001 needed)");
    return why.empty() ? "the file is not one the sampler can take" : why;
}
