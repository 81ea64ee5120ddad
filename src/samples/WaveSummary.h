#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lowest and highest value of the frames one column of a picture covers.
struct WaveColumn {
    int16_t min = 0;
    int16_t max = 0;
    bool operator==(const WaveColumn&) const = default;
};

// A sample reduced to what a picture of a given width can show: per channel one min/max per column.
// A sample with fewer frames than columns gets one column per frame.
struct WaveSummary {
    uint16_t channels = 0;
    uint32_t frames = 0;                          // audio frames summarised (no zero tail)
    std::vector<std::vector<WaveColumn>> columns; // [channel][column]

    int Width() const { return columns.empty() ? 0 : int(columns.front().size()); }
    // The first frame column `column` covers (the last column ends at `frames`).
    uint32_t FirstFrame(int column) const;
};

// Interleaved 16-bit little-endian PCM of `channels` channels; a trailing partial frame is left out.
WaveSummary SummariseWave(const uint8_t* data, size_t bytes, uint16_t channels, int width);

// Reads the file; false (and an empty summary) when it cannot be read or is not 16-bit mono or stereo.
bool SummariseWaveFile(const std::string& path, int width, WaveSummary& out);
