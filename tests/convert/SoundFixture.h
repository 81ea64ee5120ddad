#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova::test {

// A sound file for a test, written with libsndfile.
struct SoundFileLayout {
    int format = 0; // SF_FORMAT_* container | subtype
    int rate = 44100;
    int channels = 1;
    std::vector<double> frames; // interleaved, full scale 1.0
    bool instrument = false;
    int baseNote = 60;
    int detune = 0;
    bool loop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    std::vector<int> channelMap;  // SF_CHANNEL_MAP_* per channel: the channel mask of a WAVEX file
    bool bitrateVariable = false; // MP3: VBR
    int aiffPlayMode = 1;         // AIFF sustain loop: 1 forward, 2 forward/backward
};

// false with `error` set when libsndfile refuses.
bool WriteSound(const std::string& path, const SoundFileLayout& sound, std::string& error);

// A sum of sines, every channel the same unless `perChannel` offsets channel c by c*100 Hz.
std::vector<double> Tones(const std::vector<std::pair<double, double>>& hzAndAmplitude, int rate,
                          size_t frames, int channels = 1, bool perChannel = false);

// The 16-bit samples of a converted file and its fmt fields, read with Kestrova's own reader.
struct Wave16 {
    bool ok = false;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    std::vector<int16_t> samples;
    uint32_t unityNote = 0;
    uint32_t pitchFraction = 0;
    uint32_t loops = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    std::vector<int> channelMap;  // SF_CHANNEL_MAP_* per channel: the channel mask of a WAVEX file
    bool bitrateVariable = false; // MP3: VBR
};
Wave16 ReadWave16(const std::string& path);

// Amplitude and phase-free level of a sine at `hz` over whole periods: sqrt(a^2 + b^2) of the projection.
double ToneAmplitude(const std::vector<double>& x, double hz, double rate);

} // namespace kestrova::test
