/*
 * Assembles WAV files in memory and writes bytes to disk. BuildWav makes the fmt payload, appends
 * the chunks in file order through AppendChunk, with smpl on either side of the data, and puts a
 * RIFF header in front. Pcm16 and Sine make audio for the data payload. Layout values are not
 * checked against each other, so a test can describe a broken file.
 */
#include "WavWriter.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "base/ByteOrder.h"
#include "base/Utf8Path.h"

namespace kestrova::test {

static void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

void AppendChunk(std::vector<uint8_t>& out, const char id[4], const std::vector<uint8_t>& payload) {
    PutId(out, id);
    AppendLe32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // The size written above leaves out the pad byte: a 3-byte payload records 3 but appends 12
    // bytes in all.
    if (payload.size() % 2) out.push_back(0);
}

static std::vector<uint8_t> SmplChunkPayload(const WavLayout& s) {
    std::vector<uint8_t> p;
    AppendLe32(p, 0); // manufacturer
    AppendLe32(p, 0); // product
    // Sample period in nanoseconds, rounded down: 44100 Hz gives 22675. A rate of 0 skips the
    // division.
    AppendLe32(p, s.sampleRate ? 1000000000u / s.sampleRate : 0);
    AppendLe32(p, s.unityNote);
    AppendLe32(p, s.pitchFraction);
    AppendLe32(p, 0); // SMPTE format
    AppendLe32(p, 0); // SMPTE offset
    AppendLe32(p, s.loopCount);
    AppendLe32(p, 0); // sampler data
    // At most one record follows, whatever count was written: the payload is 36 bytes without it,
    // 60 with it.
    if (s.loopCount > 0) {
        AppendLe32(p, 0); // cue point id
        AppendLe32(p, s.loopType);
        AppendLe32(p, s.loopStart);
        AppendLe32(p, s.loopEnd);
        AppendLe32(p, 0); // fraction
        AppendLe32(p, 0); // play count
    }
    return p;
}

std::vector<uint8_t> BuildWav(const WavLayout& s) {
    std::vector<uint8_t> body;
    PutId(body, "WAVE");

    std::vector<uint8_t> fmt;
    AppendLe16(fmt, s.formatTag);
    AppendLe16(fmt, s.channels);
    AppendLe32(fmt, s.sampleRate);
    // Bits round up to whole bytes: 12-bit stereo takes 2 * 2 = 4 bytes a frame.
    uint32_t blockAlign = s.channels * ((s.bitsPerSample + 7u) / 8u);
    AppendLe32(fmt, s.sampleRate * blockAlign);
    AppendLe16(fmt, static_cast<uint16_t>(blockAlign));
    AppendLe16(fmt, s.bitsPerSample);
    // The 16 bytes above are kept even when fmtSize is smaller; a larger one adds zeros.
    while (fmt.size() < s.fmtSize)
        fmt.push_back(0);
    AppendChunk(body, "fmt ", fmt);

    if (!s.listBeforeData.empty()) AppendChunk(body, "LIST", s.listBeforeData);
    if (s.withSmpl && s.smplBeforeData) AppendChunk(body, "smpl", SmplChunkPayload(s));
    AppendChunk(body, "data", s.data);
    if (s.withSmpl && !s.smplBeforeData) AppendChunk(body, "smpl", SmplChunkPayload(s));

    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // The body already starts with WAVE, so its size is the RIFF size, which excludes the 8 bytes
    // of id and size.
    AppendLe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& words) {
    std::vector<uint8_t> out;
    out.reserve(words.size() * 2);
    for (int16_t w : words)
        AppendLe16(out, static_cast<uint16_t>(w));
    return out;
}

std::vector<int16_t> Sine(double hz, uint32_t rate, uint32_t frames, uint16_t channels, double amplitude) {
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // The amplitude must not exceed 32767, or the peaks no longer fit 16 bits.
        auto v =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate)));
        for (uint16_t c = 0; c < channels; ++c)
            out.push_back(v);
    }
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Names are UTF-8, as the reader takes them (through the wide calls on Windows).
    std::ofstream f(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace kestrova::test
