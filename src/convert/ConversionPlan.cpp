#include "convert/ConversionPlan.h"

#include <cmath>

// A sample takes two bytes, so stereo may have 1073740799 frames. The test for channels comes
// first and keeps zero out of the divisor.
bool FitsInWave(uint64_t frames, int channels) {
    // Divided rather than multiplied: a frame count near 2^64 must not wrap into a small product.
    return channels > 0 && frames <= kMaxDataBytes / (2 * uint64_t(channels));
}

const char* TooLargeText() {
    return "converted to 16 bits it would be over 4 GiB, more than a WAV file can hold and far more than the "
           "sampler's memory; cut it into shorter files";
}

std::string ConversionPlan::TargetText() const {
    return "16-bit " + KiloHertzText(m_nOutRate) + " kHz " + ChannelsText(m_nOutChannels);
}

// The result is never above the source's rate. Without a chosen target 88200 becomes 44100, while
// 96000 and 64000 become 48000; a target of 32000 leaves a 22050 Hz source as it is.
uint32_t TargetRate(uint32_t sourceRate, uint32_t chosenTarget) {
    if (chosenTarget != 0) return sourceRate > chosenTarget ? chosenTarget : sourceRate;
    if (sourceRate <= 48000) return sourceRate;
    return sourceRate % 44100 == 0 ? 44100 : 48000;
}

ConversionPlan PlanConversion(const SourceFormat& source, const ConvertSettings& settings) {
    ConversionPlan plan;
    if (source.m_nRate < kLowestSourceRate || source.m_nRate > kHighestSourceRate) {
        plan.m_strProblem = "its sample rate of " + std::to_string(source.m_nRate) +
                            " Hz is not a rate a sound file can have; the file is damaged or not audio";
        return plan;
    }
    if (source.m_nChannels <= 0) {
        plan.m_strProblem = "it has no channels; the file is damaged";
        return plan;
    }
    const uint32_t chosen = settings.m_nTargetRate;
    if (chosen != 0 && (chosen < kMinTargetRate || chosen > kMaxTargetRate)) {
        plan.m_strProblem = "the target rate " + std::to_string(chosen) + " Hz is outside 2000 to 48000 Hz";
        return plan;
    }
    plan.m_nOutRate = TargetRate(source.m_nRate, chosen);
    if (plan.m_nOutRate < kLowestSamplerRate) {
        plan.m_strProblem = "its sample rate of " + std::to_string(source.m_nRate) +
                            " Hz is below the 2000 Hz the sampler takes";
        return plan;
    }
    if (source.m_nChannels > 2) {
        if (settings.m_eMixDown == MixDown::None) {
            plan.m_strProblem =
                "it has " + std::to_string(source.m_nChannels) +
                " channels and the sampler takes mono or stereo; choose a mix-down to send it";
            plan.m_eAdvice = ConversionAdvice::ChooseMixDown;
            return plan;
        }
        if (settings.m_eMixDown != MixDown::Average && source.m_layout.empty()) {
            plan.m_strProblem = "it has " + std::to_string(source.m_nChannels) +
                                " channels and does not say which speaker each is for, so they cannot be "
                                "mixed by their layout; choose the mix-down that takes every channel alike "
                                "to send it";
            plan.m_eAdvice = ConversionAdvice::ChooseAverageMixDown;
            return plan;
        }
        plan.m_bMixDown = true;
        plan.m_bAverage = settings.m_eMixDown == MixDown::Average;
        plan.m_nOutChannels = settings.m_eMixDown == MixDown::Stereo ? 2 : 1;
    } else {
        plan.m_nOutChannels = source.m_nChannels;
    }
    plan.m_bResample = plan.m_nOutRate != source.m_nRate;
    // Exact sources stay exact unless resampling or mixing makes new values.
    plan.m_bDither = !(source.m_bExactTo16 && !plan.m_bResample && !plan.m_bMixDown);
    if (!source.m_bLengthKnown) {
        // Read to the end; the size is checked on what was read.
        plan.m_bPossible = true;
        return plan;
    }
    const double outFrames = plan.m_bResample
                                 ? double(source.m_nFrames) * plan.m_nOutRate / double(source.m_nRate)
                                 : double(source.m_nFrames);
    if (outFrames > double(kMaxDataBytes) ||
        !FitsInWave(plan.m_bResample ? uint64_t(std::llround(outFrames)) : source.m_nFrames,
                    plan.m_nOutChannels)) {
        plan.m_strProblem = TooLargeText();
        return plan;
    }
    plan.m_nOutFrames = plan.m_bResample ? uint64_t(std::llround(outFrames)) : source.m_nFrames;
    if (plan.m_nOutFrames == 0) {
        plan.m_strProblem = "it holds no audio";
        return plan;
    }
    plan.m_bPossible = true;
    return plan;
}
