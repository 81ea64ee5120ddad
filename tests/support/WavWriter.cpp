#include "WavWriter.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "base/Utf8Path.h"

namespace kestrova::test {

void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

static void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

void AppendChunk(std::vector<uint8_t>& out, const char id[4], const std::vector<uint8_t>& payload) {
    PutId(out, id);
    PutLe32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2) out.push_back(0);
}

static std::vector<uint8_t> SmplChunkPayload(const WavLayout& s) {
    std::vector<uint8_t> p;
    PutLe32(p, 0); // manufacturer
    PutLe32(p, 0); // product
    PutLe32(p, s.sampleRate ? 1000000000u / s.sampleRate : 0);
    PutLe32(p, s.unityNote);
    PutLe32(p, s.pitchFraction);
    PutLe32(p, 0); // SMPTE format
    PutLe32(p, 0); // SMPTE offset
    PutLe32(p, s.loopCount);
    PutLe32(p, 0); // sampler data
    if (s.loopCount > 0) {
        PutLe32(p, 0); // cue point id
        PutLe32(p, s.loopType);
        PutLe32(p, s.loopStart);
        PutLe32(p, s.loopEnd);
        PutLe32(p, 0); // fraction
        PutLe32(p, 0); // play count
    }
    return p;
}

std::vector<uint8_t> BuildWav(const WavLayout& s) {
    std::vector<uint8_t> body;
    PutId(body, "WAVE");

    std::vector<uint8_t> fmt;
    PutLe16(fmt, s.formatTag);
    PutLe16(fmt, s.channels);
    PutLe32(fmt, s.sampleRate);
    uint32_t blockAlign = s.channels * ((s.bitsPerSample + 7u) / 8u);
    PutLe32(fmt, s.sampleRate * blockAlign);
    PutLe16(fmt, static_cast<uint16_t>(blockAlign));
    PutLe16(fmt, s.bitsPerSample);
    while (fmt.size() < s.fmtSize)
        fmt.push_back(0);
    AppendChunk(body, "fmt ", fmt);

    if (!s.listBeforeData.empty()) AppendChunk(body, "LIST", s.listBeforeData);
    if (s.withSmpl && s.smplBeforeData) AppendChunk(body, "smpl", SmplChunkPayload(s));
    AppendChunk(body, "data", s.data);
    if (s.withSmpl && !s.smplBeforeData) AppendChunk(body, "smpl", SmplChunkPayload(s));

    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    PutLe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& words) {
    std::vector<uint8_t> out;
    out.reserve(words.size() * 2);
    for (int16_t w : words)
        PutLe16(out, static_cast<uint16_t>(w));
    return out;
}

std::vector<int16_t> Sine(double hz, uint32_t rate, uint32_t frames, uint16_t channels, double amplitude) {
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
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
