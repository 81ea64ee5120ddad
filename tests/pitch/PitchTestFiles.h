#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "samples/CSampleList.h"

namespace kestrova::test {

// Writes a 16-bit WAV of interleaved words into the folder and returns its path.
inline std::string WriteWav(const TempDir& dir, const std::string& name, const std::vector<int16_t>& words,
                            uint16_t channels, uint32_t rate, uint16_t bits = 16) {
    WavLayout layout;
    layout.channels = channels;
    layout.sampleRate = rate;
    layout.bitsPerSample = bits;
    layout.data = Pcm16(words);
    const std::string path = dir.File(name);
    WriteFile(path, BuildWav(layout));
    return path;
}

// Two channels from two mono signals of the same length.
inline std::vector<int16_t> Interleave(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < left.size(); ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

inline std::string Exact(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Every field of an entry, for "nothing else changed" comparisons.
inline std::string Describe(const SampleEntry& e) {
    return std::to_string(e.m_nNumber) + "|" + e.m_strName + "|" + std::to_string(e.m_nRootKey) + "|" +
           e.m_strRootName + "|" + Exact(e.m_dFineCents) + "|" + std::to_string(e.m_nFineSteps) + "|" +
           std::to_string(e.m_nSampleRate) + "|" + std::to_string(e.m_nChannels) + "|" +
           std::to_string(e.m_nBitsPerSample) + "|" + std::to_string(e.m_nLoopMode) + "|" +
           std::to_string(e.m_bValid) + "|" + e.m_strPath + "|" + std::to_string(e.m_nLoopStart) + "|" +
           std::to_string(e.m_nLoopEnd) + "|" + std::to_string(e.m_nDataWords) + "|" +
           std::to_string(e.m_nPadWords) + "|" + std::to_string(e.m_nFrames) + "|" + Exact(e.m_dSeconds) +
           "|" + Exact(e.m_dKBytes) + "|" + std::to_string(e.m_nLowKey) + "|" + std::to_string(e.m_nHighKey);
}

// The same with the six fields a detection may write blanked out.
inline std::string DescribeUntunedFields(SampleEntry e) {
    e.m_nRootKey = e.m_nLowKey = e.m_nHighKey = 0;
    e.m_strRootName.clear();
    e.m_dFineCents = 0.0;
    e.m_nFineSteps = 0;
    return Describe(e);
}

} // namespace kestrova::test
