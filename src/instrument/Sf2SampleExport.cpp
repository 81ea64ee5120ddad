#include "instrument/Sf2SampleExport.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <SF.h>
#include <sndfile.h>

#include "base/Utf8Path.h"
#include "convert/ConvertCache.h"
#include "samples/WaveWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kChunkFrames = 16384;

std::string CacheKey(const std::string& bankPath, int leftIndex, int rightIndex, bool wide) {
    std::error_code ec;
    const fs::path file = PathFromUtf8(bankPath);
    CacheSource source;
    // The bank and which of its samples: one cache name per sample (or pair) of one state of the bank.
    source.m_strPath = bankPath + "\nsf2 sample " + std::to_string(leftIndex) + " " +
                       std::to_string(rightIndex) + (wide ? " 24" : " 16");
    source.m_nSize = fs::file_size(file, ec);
    source.m_nModified = int64_t(fs::last_write_time(file, ec).time_since_epoch().count());
    CConvertCache::ContentHash(bankPath, source.m_nContentHash);
    return CConvertCache::Key(source, ConvertSettings{});
}

// Reads `count` points of one sample from `done` on: the 16-bit words of smpl, and with `low` the bytes of
// sm24 below them. libgig's own reading takes a left or right sample as two channels, so the chunks are
// read directly.
bool ReadPoints(sf2::Sample* sample, uint32_t done, uint32_t count, int16_t* words, uint8_t* low) {
    sample->pCkSmpl->SetPos((uint64_t(sample->Start) + done) * 2);
    if (sample->pCkSmpl->ReadInt16(words, count) != count) return false;
    if (!low) return true;
    sample->pCkSm24->SetPos(uint64_t(sample->Start) + done);
    return sample->pCkSm24->ReadUint8(low, count) == count;
}

bool Export16(const std::string& bankPath, sf2::Sample* left, int leftIndex, sf2::Sample* right,
              int rightIndex, CConvertCache& cache, std::string& out, std::string& error) {
    const std::string key = CacheKey(bankPath, leftIndex, rightIndex, false);
    if (cache.Lookup(key, out)) return true;
    if (!cache.Prepare(error)) return false;
    const std::string temp = cache.TempPath(key);
    const int channels = right ? 2 : 1;
    CWaveWriter writer;
    if (!writer.Open(temp, left->SampleRate, uint16_t(channels))) {
        error = writer.Error();
        return false;
    }
    const uint32_t frames = left->End - left->Start;
    std::vector<int16_t> l(kChunkFrames), r(kChunkFrames), words(size_t(kChunkFrames) * 2);
    bool ok = true;
    for (uint32_t done = 0; ok && done < frames;) {
        const uint32_t want = std::min<uint32_t>(uint32_t(kChunkFrames), frames - done);
        ok = ReadPoints(left, done, want, l.data(), nullptr) &&
             (!right || ReadPoints(right, done, want, r.data(), nullptr));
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
    facts.m_strName = left->Name;
    if (!writer.Finish(facts)) {
        error = writer.Error();
        cache.Discard(temp);
        return false;
    }
    return cache.Commit(temp, key, ConversionWarnings{}, out, error);
}

// The 24 bits of smpl and sm24 as a 24-bit WAV, which the list converts as any other such file.
bool Export24(const std::string& bankPath, sf2::Sample* left, int leftIndex, sf2::Sample* right,
              int rightIndex, CConvertCache& cache, std::string& out, std::string& error) {
    const std::string key = CacheKey(bankPath, leftIndex, rightIndex, true);
    if (cache.Lookup(key, out)) return true;
    if (!cache.Prepare(error)) return false;
    const std::string temp = cache.TempPath(key);
    const int channels = right ? 2 : 1;
    SF_INFO info{};
    info.samplerate = int(left->SampleRate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        return false;
    }
    const uint32_t frames = left->End - left->Start;
    std::vector<int16_t> lw(kChunkFrames), rw(kChunkFrames);
    std::vector<uint8_t> lb(kChunkFrames), rb(kChunkFrames);
    std::vector<int> points(size_t(kChunkFrames) * 2);
    bool ok = true;
    for (uint32_t done = 0; ok && done < frames;) {
        const uint32_t want = std::min(kChunkFrames, frames - done);
        ok = ReadPoints(left, done, want, lw.data(), lb.data()) &&
             (!right || ReadPoints(right, done, want, rw.data(), rb.data()));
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

bool ExportSoundFontSample(const std::string& bankPath, sf2::Sample* left, int leftIndex, sf2::Sample* right,
                           int rightIndex, CConvertCache& cache, std::string& out, std::string& error) {
    const bool wide = left->pCkSm24 != nullptr && (!right || right->pCkSm24 != nullptr);
    return wide ? Export24(bankPath, left, leftIndex, right, rightIndex, cache, out, error)
                : Export16(bankPath, left, leftIndex, right, rightIndex, cache, out, error);
}
