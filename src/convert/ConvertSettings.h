#pragma once

#include <cstdint>
#include <string>

// What to do with a file of more than two channels.
enum class MixDown { None, Mono, Stereo };

// How files the sampler cannot take are converted on the way in.
struct ConvertSettings {
    bool m_bEnabled = true;
    uint32_t m_nTargetRate = 0; // 0: keep up to 48 kHz; otherwise the highest rate to send
    MixDown m_eMixDown = MixDown::None;
};

// The target rates a person can choose besides 0 (automatic).
constexpr uint32_t kMinTargetRate = 2000;
constexpr uint32_t kMaxTargetRate = 48000;

// "none", "mono", "stereo"; false for any other text.
bool ParseMixDown(const std::string& text, MixDown& out);
const char* MixDownText(MixDown mix);
