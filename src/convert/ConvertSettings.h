#pragma once

#include <cstdint>
#include <string>

// What to do with a file of more than two channels.
// Mono and Stereo follow the channel layout; Average takes every channel alike and needs none.
enum class MixDown { None, Mono, Stereo, Average };

// How files the sampler cannot take are converted on the way in.
struct ConvertSettings {
    bool m_bEnabled = true;
    uint32_t m_nTargetRate = 0; // 0: keep up to 48 kHz; otherwise the highest rate to send
    MixDown m_eMixDown = MixDown::None;
    bool m_bNormalise = false; // lower the level of a file that would clip instead of clipping it
};

// The target rates a person can choose besides 0 (automatic).
constexpr uint32_t kMinTargetRate = 2000;
constexpr uint32_t kMaxTargetRate = 48000;

// "none", "mono", "stereo", "average"; false for any other text.
bool ParseMixDown(const std::string& text, MixDown& out);
const char* MixDownText(MixDown mix);
