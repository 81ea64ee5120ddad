#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova::test {

// Builds WAV files byte by byte, so tests can make well-formed and broken files alike.
struct WavLayout {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
    uint32_t fmtSize = 16;     // 18 or 40 for longer fmt chunks
    std::vector<uint8_t> data; // raw payload of the data chunk
    bool withSmpl = false;
    uint32_t unityNote = 0;
    uint32_t pitchFraction = 0;
    uint32_t loopCount = 0; // 0: header only, 1: one loop record follows
    uint32_t loopType = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    bool smplBeforeData = false;
    std::vector<uint8_t> listBeforeData; // payload of a LIST chunk placed before data; empty: none
};

std::vector<uint8_t> BuildWav(const WavLayout& layout);

// Interleaved 16-bit words, little endian, as the data payload.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& words);

// A sine of `frames` frames; every channel carries the same signal.
std::vector<int16_t> Sine(double hz, uint32_t rate, uint32_t frames, uint16_t channels = 1,
                          double amplitude = 16000.0);

// Appends a chunk (id, size, payload and the pad byte for an odd size).
void AppendChunk(std::vector<uint8_t>& out, const char id[4], const std::vector<uint8_t>& payload);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace kestrova::test
