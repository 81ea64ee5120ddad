#pragma once

#include <string>
#include <vector>

// Where a channel is meant to play, in the order of the WAVE_FORMAT_EXTENSIBLE channel mask bits.
enum class Speaker {
    FrontLeft,
    FrontRight,
    FrontCenter,
    LowFrequency,
    BackLeft,
    BackRight,
    FrontLeftOfCenter,
    FrontRightOfCenter,
    BackCenter,
    SideLeft,
    SideRight,
    TopCenter,
    TopFrontLeft,
    TopFrontCenter,
    TopFrontRight,
    TopBackLeft,
    TopBackCenter,
    TopBackRight,
    Mono,
};

// The channel order that FLAC (and WAV files with the usual masks) define for 3 to 8 channels; empty
// otherwise.
std::vector<Speaker> FlacOrder(int channels);
// The order Vorbis and Opus (mapping family 1) define for 3 to 8 channels; empty otherwise.
std::vector<Speaker> VorbisOrder(int channels);

// Left and right weights of each channel by the usual ITU downmix (centre and surrounds at -3 dB, the
// low-frequency channel left out), scaled so that no output can exceed full scale. Mono is the mean of
// the two. `layout` empty: every channel alike into mono (the mix-down that needs no layout).
struct DownmixMatrix {
    int m_nOutChannels = 0;
    std::vector<float> m_weights; // m_nOutChannels weights per input channel
};
DownmixMatrix MakeDownmix(const std::vector<Speaker>& layout, int inChannels, int outChannels);
