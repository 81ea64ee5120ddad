#include "samples/WaveSummary.h"

#include <algorithm>

#include "base/ByteOrder.h"
#include "samples/CWaveFile.h"

uint32_t WaveSummary::FirstFrame(int column) const {
    const int width = Width();
    if (width <= 0 || column <= 0) return 0;
    if (column >= width) return frames;
    return uint32_t(uint64_t(frames) * uint64_t(column) / uint64_t(width));
}

WaveSummary SummariseWave(const uint8_t* data, size_t bytes, uint16_t channels, int width) {
    WaveSummary summary;
    summary.channels = channels;
    if (!data || channels == 0 || width <= 0) return summary;
    const size_t frameBytes = size_t(2) * channels;
    summary.frames = uint32_t(std::min<size_t>(bytes / frameBytes, UINT32_MAX));
    const int columns = int(std::min<uint64_t>(uint64_t(width), summary.frames));
    summary.columns.assign(channels, std::vector<WaveColumn>(size_t(columns)));
    for (int c = 0; c < columns; ++c) {
        const uint32_t first = uint32_t(uint64_t(summary.frames) * uint64_t(c) / uint64_t(columns));
        const uint32_t last = uint32_t(uint64_t(summary.frames) * uint64_t(c + 1) / uint64_t(columns));
        for (uint16_t ch = 0; ch < channels; ++ch) {
            int16_t lo = INT16_MAX;
            int16_t hi = INT16_MIN;
            for (uint32_t f = first; f < last; ++f) {
                const uint8_t* p = data + size_t(f) * frameBytes + size_t(ch) * 2;
                const auto v = int16_t(uint16_t(GetLe16(p)));
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            summary.columns[ch][size_t(c)] = WaveColumn{lo, hi};
        }
    }
    return summary;
}

bool SummariseWaveFile(const std::string& path, int width, WaveSummary& out) {
    out = WaveSummary{};
    CWaveFile wave;
    if (wave.Open(path) != 0) return false;
    if (wave.BitsPerSample() != 16 || wave.Channels() < 1 || wave.Channels() > 2) return false;
    out = SummariseWave(wave.m_pCursor, wave.DataSize(), wave.Channels(), width);
    return true;
}
