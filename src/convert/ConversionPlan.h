#pragma once

#include <cstdint>
#include <string>

#include "convert/ConversionReport.h"
#include "convert/ConvertSettings.h"
#include "convert/SourceFormat.h"

// What a conversion will make of a source, decided before a byte is read.
struct ConversionPlan {
    bool m_bPossible = false;
    std::string m_strProblem; // why not, for a person, when m_bPossible is false
    ConversionAdvice m_eAdvice = ConversionAdvice::None;
    uint32_t m_nOutRate = 0;
    int m_nOutChannels = 0;
    uint64_t m_nOutFrames = 0; // 0 when the source's length is not known before it is read
    bool m_bResample = false;
    bool m_bDither = false;
    bool m_bMixDown = false;
    bool m_bAverage = false; // the mix-down takes every channel alike (1/N), whatever the layout says

    // "16-bit 48 kHz stereo"
    std::string TargetText() const;
};

// Rates a file may claim; anything outside is a broken or hostile header.
constexpr uint32_t kLowestSourceRate = 1000;
constexpr uint32_t kHighestSourceRate = 1536000;
constexpr uint32_t kLowestSamplerRate = 2000;

// The rate to send: the source's rate up to 48 kHz (or up to the chosen target), else 48 kHz, or 44.1 kHz
// for multiples of 44.1 kHz.
uint32_t TargetRate(uint32_t sourceRate, uint32_t chosenTarget);

// A RIFF file counts its size in 32 bits; the header, smpl chunk and zero tail need some room.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 4096;
// Whether `frames` 16-bit frames of `channels` channels fit into one WAV file.
bool FitsInWave(uint64_t frames, int channels);
const char* TooLargeText();

ConversionPlan PlanConversion(const SourceFormat& source, const ConvertSettings& settings);
