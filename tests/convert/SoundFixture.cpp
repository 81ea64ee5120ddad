#include "SoundFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <sndfile.h>

#include "base/ByteOrder.h"
#include "samples/CWaveFile.h"

namespace kestrova::test {

namespace {

// libsndfile reads the instrument of an AIFF file but does not write one, so MARK and INST are added here,
// laid out as the AIFF definition has them.
bool AppendAiffInstrument(const std::string& path, const SoundFileLayout& sound, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) {
        error = "cannot reopen " + path;
        return false;
    }
    std::vector<uint8_t> chunks;
    if (sound.loop) {
        chunks.insert(chunks.end(), {'M', 'A', 'R', 'K'});
        AppendBe32(chunks, 2 + 2 * 8);
        AppendBe16(chunks, 2);
        for (uint32_t id = 1; id <= 2; ++id) {
            AppendBe16(chunks, id);
            AppendBe32(chunks, id == 1 ? sound.loopStart : sound.loopEnd);
            AppendBe16(chunks, 0); // empty name and its pad byte
        }
    }
    chunks.insert(chunks.end(), {'I', 'N', 'S', 'T'});
    AppendBe32(chunks, 20);
    chunks.push_back(uint8_t(sound.baseNote));
    chunks.push_back(uint8_t(sound.detune));
    chunks.insert(chunks.end(), {0, 127, 1, 127});
    AppendBe16(chunks, 0);                 // gain
    AppendBe16(chunks, sound.loop ? uint16_t(sound.aiffPlayMode) : 0); // sustain loop
    AppendBe16(chunks, sound.loop ? 1 : 0);
    AppendBe16(chunks, sound.loop ? 2 : 0);
    AppendBe16(chunks, 0); // release loop: none
    AppendBe16(chunks, 0);
    AppendBe16(chunks, 0);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fwrite(chunks.data(), 1, chunks.size(), f);
    std::vector<uint8_t> formSize;
    AppendBe32(formSize, uint32_t(size - 8 + long(chunks.size())));
    std::fseek(f, 4, SEEK_SET);
    std::fwrite(formSize.data(), 1, 4, f);
    return std::fclose(f) == 0;
}

} // namespace

bool WriteSound(const std::string& path, const SoundFileLayout& sound, std::string& error) {
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = sound.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (sound.instrument) {
        SF_INSTRUMENT inst{};
        inst.basenote = char(sound.baseNote);
        inst.detune = char(sound.detune);
        inst.velocity_hi = inst.key_hi = 127;
        if (sound.loop) {
            inst.loop_count = 1;
            inst.loops[0].mode = SF_LOOP_FORWARD;
            inst.loops[0].start = sound.loopStart;
            inst.loops[0].end = sound.loopEnd;
        }
        sf_command(file, SFC_SET_INSTRUMENT, &inst, sizeof inst);
    }
    if (!sound.channelMap.empty())
        sf_command(file, SFC_SET_CHANNEL_MAP_INFO, const_cast<int*>(sound.channelMap.data()),
                   int(sound.channelMap.size() * sizeof(int)));
    if (sound.bitrateVariable) {
        int mode = SF_BITRATE_MODE_VARIABLE;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    // Float files keep what lies above full scale, as float files from elsewhere do.
    if ((sound.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT &&
        (sound.format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE)
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = sf_count_t(sound.frames.size() / size_t(sound.channels));
    const bool ok = sf_writef_double(file, sound.frames.data(), frames) == frames;
    // Read before sf_close, after which the handle is no longer valid.
    if (!ok) error = sf_strerror(file);
    sf_close(file);
    // Done only after sf_close has finished the file, so libsndfile cannot write its own size over
    // the new one.
    if (ok && sound.instrument && (sound.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF)
        return AppendAiffInstrument(path, sound, error);
    return ok;
}

std::vector<double> Tones(const std::vector<std::pair<double, double>>& tones, int rate, size_t frames,
                          int channels, bool perChannel) {
    std::vector<double> out(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            double v = 0.0;
            // Amplitudes simply add, so tones that sum above 1.0 exceed full scale. With
            // perChannel a 1000 Hz tone becomes 1100 Hz in channel 1.
            for (const auto& [hz, amplitude] : tones)
                v += amplitude *
                     std::sin(2.0 * M_PI * (hz + (perChannel ? 100.0 * c : 0.0)) * double(f) / rate);
            out[f * size_t(channels) + size_t(c)] = v;
        }
    return out;
}

Wave16 ReadWave16(const std::string& path) {
    Wave16 w;
    CWaveFile wave;
    if (wave.Open(path) != 0) return w;
    w.ok = true;
    w.rate = wave.SampleRate();
    w.channels = wave.Channels();
    w.bits = wave.BitsPerSample();
    w.samples.resize(wave.DataSize() / 2);
    std::memcpy(w.samples.data(), wave.m_pCursor, w.samples.size() * 2);
    w.unityNote = wave.m_smpl.midiUnityNote;
    w.pitchFraction = wave.m_smpl.midiPitchFraction;
    w.loops = wave.m_smpl.sampleLoops;
    w.loopStart = wave.m_loop.start;
    w.loopEnd = wave.m_loop.end;
    return w;
}

double ToneAmplitude(const std::vector<double>& x, double hz, double rate) {
    double a = 0.0;
    double b = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        a += x[i] * std::sin(2.0 * M_PI * hz * double(i) / rate);
        b += x[i] * std::cos(2.0 * M_PI * hz * double(i) / rate);
    }
    return 2.0 * std::sqrt(a * a + b * b) / double(x.size());
}

} // namespace kestrova::test
