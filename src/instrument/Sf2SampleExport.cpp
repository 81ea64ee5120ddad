#include "instrument/Sf2SampleExport.h"

#include <algorithm>
#include <vector>

#include <sndfile.h>

#include "convert/ConvertCache.h"
#include "instrument/Sf2Bank.h"
#include "samples/WaveWriter.h"

namespace {

constexpr uint32_t kChunkFrames = 16384;

std::string CacheKey(const sf2bank::CBank& bank, const SoundFontPiece& left, const SoundFontPiece* right,
                     bool wide) {
    CacheSource source;
    source.m_strPath = bank.Identity() + "\nsf2 points " + std::to_string(left.m_nStart) + " " +
                       std::to_string(left.m_nFrames) + " " +
                       (right ? std::to_string(right->m_nStart) : std::string("-")) + (wide ? " 24" : " 16");
    return CConvertCache::Key(source, ConvertSettings{});
}

bool Export16(sf2bank::CBank& bank, const SoundFontPiece& left, const SoundFontPiece* right, uint32_t rate,
              const std::string& name, CConvertCache& cache, std::string& out, std::string& error) {
    const std::string key = CacheKey(bank, left, right, false);
    if (cache.Lookup(key, out)) return true;
    if (!cache.Prepare(error)) return false;
    const std::string temp = cache.TempPath(key);
    const int channels = right ? 2 : 1;
    CWaveWriter writer;
    if (!writer.Open(temp, rate, uint16_t(channels))) {
        error = writer.Error();
        cache.Discard(temp);
        return false;
    }
    const uint32_t frames = left.m_nFrames;
    std::vector<int16_t> l(kChunkFrames), r(kChunkFrames), words(size_t(kChunkFrames) * 2);
    bool ok = true;
    for (uint32_t done = 0; ok && done < frames;) {
        const uint32_t want = std::min<uint32_t>(uint32_t(kChunkFrames), frames - done);
        ok = bank.ReadPoints(left.m_nStart + done, want, l.data(), nullptr) &&
             (!right || bank.ReadPoints(right->m_nStart + done, want, r.data(), nullptr));
        for (uint32_t f = 0; ok && f < want; ++f) {
            words[size_t(f) * size_t(channels)] = l[f];
            if (right) words[size_t(f) * 2 + 1] = r[f];
        }
        if (ok && !writer.Write(words.data(), want)) {
            error = writer.Error();
            writer.Close();
            cache.Discard(temp);
            return false;
        }
        done += want;
    }
    if (!ok) {
        error = "its sample data ends early";
        writer.Close();
        cache.Discard(temp);
        return false;
    }
    // The zones that play this sample give its pitch and loop; the file carries its name only.
    WaveFacts facts;
    facts.m_bSmpl = false;
    facts.m_strName = name;
    if (!writer.Finish(facts)) {
        error = writer.Error();
        cache.Discard(temp);
        return false;
    }
    return cache.Commit(temp, key, ConversionWarnings{}, out, error);
}

// The 24 bits of smpl and sm24 as a 24-bit WAV, which the list converts as any other such file.
bool Export24(sf2bank::CBank& bank, const SoundFontPiece& left, const SoundFontPiece* right, uint32_t rate,
              CConvertCache& cache, std::string& out, std::string& error) {
    const std::string key = CacheKey(bank, left, right, true);
    if (cache.Lookup(key, out)) return true;
    if (!cache.Prepare(error)) return false;
    const std::string temp = cache.TempPath(key);
    const int channels = right ? 2 : 1;
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        cache.Discard(temp);
        return false;
    }
    const uint32_t frames = left.m_nFrames;
    std::vector<int16_t> lw(kChunkFrames), rw(kChunkFrames);
    std::vector<uint8_t> lb(kChunkFrames), rb(kChunkFrames);
    std::vector<int> points(size_t(kChunkFrames) * 2);
    bool ok = true;
    for (uint32_t done = 0; ok && done < frames;) {
        const uint32_t want = std::min(kChunkFrames, frames - done);
        ok = bank.ReadPoints(left.m_nStart + done, want, lw.data(), lb.data()) &&
             (!right || bank.ReadPoints(right->m_nStart + done, want, rw.data(), rb.data()));
        // libsndfile takes ints at full scale: the 24 bits in the upper three bytes.
        for (uint32_t f = 0; ok && f < want; ++f) {
            points[size_t(f) * channels] = int(uint32_t(uint16_t(lw[f])) << 16 | uint32_t(lb[f]) << 8);
            if (right)
                points[size_t(f) * 2 + 1] = int(uint32_t(uint16_t(rw[f])) << 16 | uint32_t(rb[f]) << 8);
        }
        if (ok && sf_writef_int(file, points.data(), want) != sf_count_t(want)) {
            error = sf_strerror(file);
            ok = false;
        } else if (!ok) {
            error = "its sample data ends early";
        }
        done += want;
    }
    if (ok) sf_write_sync(file);
    sf_close(file);
    if (!ok) {
        cache.Discard(temp);
        return false;
    }
    return cache.Commit(temp, key, ConversionWarnings{}, out, error);
}

} // namespace

bool ExportSoundFontSample(sf2bank::CBank& bank, const SoundFontPiece& left, const SoundFontPiece* right,
                           uint32_t rate, const std::string& name, CConvertCache& cache, std::string& out,
                           std::string& error) {
    if (right && right->m_nFrames != left.m_nFrames) right = nullptr;
    return bank.HasLowBytes() ? Export24(bank, left, right, rate, cache, out, error)
                              : Export16(bank, left, right, rate, name, cache, out, error);
}
