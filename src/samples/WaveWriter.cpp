#include "samples/WaveWriter.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "base/ByteOrder.h"
#include "base/FileFlush.h"
#include "base/Utf8Path.h"
#include "samples/SamplePitch.h"

const char kWaveSoftware[] = "Kestrova";

namespace {

void PutId(std::vector<uint8_t>& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

// One INFO text: zero-terminated, padded to an even size.
void PutInfo(std::vector<uint8_t>& b, const char* id, const std::string& text) {
    PutId(b, id);
    // The size counts the closing zero but not the pad byte: "abc" gives 4 and no pad, "abcd"
    // gives 5 and is followed by one.
    AppendLe32(b, uint32_t(text.size() + 1));
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    if ((text.size() + 1) & 1u) b.push_back(0);
}

constexpr uint32_t kHeadBytes = 44;

} // namespace

std::vector<uint8_t> WaveHead(uint32_t rate, uint16_t channels, uint32_t dataBytes, uint32_t trailerBytes) {
    std::vector<uint8_t> b;
    b.reserve(kHeadBytes);
    PutId(b, "RIFF");
    // A RIFF size leaves out its own id and size field, so 36 is the 44-byte head less those 8.
    AppendLe32(b, 36 + dataBytes + trailerBytes);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    AppendLe32(b, 16);
    AppendLe16(b, 1); // PCM
    AppendLe16(b, channels);
    AppendLe32(b, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    AppendLe32(b, rate * uint32_t(channels) * 2);
    AppendLe16(b, uint32_t(channels) * 2);
    AppendLe16(b, 16);
    PutId(b, "data");
    AppendLe32(b, dataBytes);
    return b;
}

std::vector<uint8_t> WaveTrailer(const WaveFacts& facts, uint32_t rate, uint32_t dataBytes) {
    std::vector<uint8_t> b;
    if (dataBytes & 1u) b.push_back(0);
    if (facts.m_bSmpl) {
        const SmplPitchFields pitch = SmplFromPitch(facts.m_nRootKey, facts.m_dFineCents);
        PutId(b, "smpl");
        // The fixed smpl fields take 36 bytes and the one loop record 24; a field added below must
        // be counted here too.
        AppendLe32(b, 36 + (facts.m_bLoop ? 24 : 0));
        AppendLe32(b, 0); // manufacturer
        AppendLe32(b, 0); // product
        // Without a stored period it comes from the rate, rounded down: 44100 Hz gives 22675 ns. A
        // rate of 0 gives 0 instead of a division by zero.
        AppendLe32(b, facts.m_nSamplePeriod ? facts.m_nSamplePeriod
                                            : (rate ? uint32_t(1000000000ull / rate) : 0));
        AppendLe32(b, pitch.unityNote);
        AppendLe32(b, pitch.pitchFraction);
        AppendLe32(b, 0); // SMPTE format
        AppendLe32(b, 0); // SMPTE offset
        AppendLe32(b, facts.m_bLoop ? 1 : 0);
        AppendLe32(b, 0); // sampler data
        if (facts.m_bLoop) {
            AppendLe32(b, 0); // cue point id
            AppendLe32(b, facts.m_nLoopType);
            AppendLe32(b, facts.m_loop.start);
            AppendLe32(b, facts.m_loop.end);
            AppendLe32(b, 0); // fraction
            AppendLe32(b, 0); // play count: endless
        }
        // The smpl pitch alone cannot tell "key 60, fine +50" from "key 59, fine -50".
        PutId(b, "kroo");
        AppendLe32(b, 4);
        // Little-endian order puts the key in the first byte and zeros in the other three; 0xFF
        // marks a key above 127.
        AppendLe32(b, facts.m_nRootKey <= 127 ? facts.m_nRootKey : 0xFF);
    }
    if (!facts.m_strName.empty()) {
        std::vector<uint8_t> info;
        PutId(info, "INFO");
        PutInfo(info, "INAM", facts.m_strName);
        PutInfo(info, "ISFT", kWaveSoftware);
        PutId(b, "LIST");
        AppendLe32(b, uint32_t(info.size()));
        b.insert(b.end(), info.begin(), info.end());
    }
    return b;
}

uint64_t WaveMaxDataBytes(const WaveFacts& facts) {
    // Rate and loop values do not change the trailer's length, so any rate will do. The extra 1
    // keeps room for the pad byte that an even size of 0 leaves out.
    const uint64_t trailer = WaveTrailer(facts, 1, 0).size() + 1;
    // The 8 bytes of RIFF id and size are taken off as well, so the whole file stays within 32
    // bits. With smpl but no loop or name the trailer is 56 bytes, plus 1, which leaves 4294967194
    // for audio.
    return 0xFFFFFFFFull - 8 - 36 - trailer;
}

std::vector<uint8_t> BuildWave(uint32_t rate, uint16_t channels, const int16_t* samples, size_t count,
                               const WaveFacts& facts) {
    // Here count is single samples over all channels, not frames as in CWaveWriter::Write.
    const uint32_t dataBytes = uint32_t(count * 2);
    const std::vector<uint8_t> trailer = WaveTrailer(facts, rate, dataBytes);
    std::vector<uint8_t> out = WaveHead(rate, channels, dataBytes, uint32_t(trailer.size()));
    out.reserve(out.size() + dataBytes + trailer.size());
    for (size_t i = 0; i < count; ++i)
        AppendLe16(out, uint16_t(samples[i]));
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

CWaveWriter::~CWaveWriter() {
    Close();
}

void CWaveWriter::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

bool CWaveWriter::Fail() {
    // Read before any other call can change errno; EIO stands in when the failing call left it at
    // zero.
    m_nErrno = errno ? errno : EIO;
    m_strError = std::strerror(m_nErrno);
    return false;
}

bool CWaveWriter::Open(const std::string& path, uint32_t rate, uint16_t channels, bool exclusive) {
    Close();
    m_nRate = rate;
    m_nChannels = channels;
    m_nBytes = 0;
    errno = 0;
    m_pFile = OpenUtf8File(path, exclusive ? "wbx" : "wb");
    if (!m_pFile) return Fail();
    // Large sequential writes: a converted sample of many megabytes goes out in blocks of 1 MiB.
    m_buffer.resize(size_t(1) << 20);
    std::setvbuf(m_pFile, m_buffer.data(), _IOFBF, m_buffer.size());
    const std::vector<uint8_t> head = WaveHead(rate, channels, 0, 0);
    if (std::fwrite(head.data(), 1, head.size(), m_pFile) != head.size()) return Fail();
    return true;
}

bool CWaveWriter::WriteBytes(const uint8_t* bytes, size_t count) {
    if (!m_pFile) return false;
    if (count != 0 && std::fwrite(bytes, 1, count, m_pFile) != count) return Fail();
    // Counted only after a complete write, because Finish takes the data size from this total.
    m_nBytes += count;
    return true;
}

bool CWaveWriter::Write(const int16_t* samples, size_t frames) {
    const size_t count = frames * size_t(m_nChannels);
    if (count == 0) return true;
    if (!m_pFile) return false;
    static_assert(sizeof(int16_t) == 2);
    // WAV is little-endian, as is every machine Kestrova runs on; turn the bytes on any other.
    if constexpr (std::endian::native == std::endian::little) {
        if (std::fwrite(samples, 2, count, m_pFile) != count) return Fail();
        m_nBytes += count * 2;
        return true;
    } else {
        std::vector<uint8_t> bytes;
        bytes.reserve(count * 2);
        for (size_t i = 0; i < count; ++i)
            AppendLe16(bytes, uint16_t(samples[i]));
        return WriteBytes(bytes.data(), bytes.size());
    }
}

bool CWaveWriter::Finish(const WaveFacts& facts) {
    if (!m_pFile) return false;
    // Checked before the trailer is written, since the sizes in the head are 32-bit and a larger
    // count would wrap.
    if (m_nBytes > WaveMaxDataBytes(facts)) {
        errno = EFBIG;
        return Fail();
    }
    const uint32_t dataBytes = uint32_t(m_nBytes);
    const std::vector<uint8_t> trailer = WaveTrailer(facts, m_nRate, dataBytes);
    if (!trailer.empty() && std::fwrite(trailer.data(), 1, trailer.size(), m_pFile) != trailer.size())
        return Fail();
    // Same length as the head from Open, so it replaces those 44 bytes exactly and does not touch
    // the audio.
    const std::vector<uint8_t> head = WaveHead(m_nRate, m_nChannels, dataBytes, uint32_t(trailer.size()));
    if (std::fseek(m_pFile, 0, SEEK_SET) != 0) return Fail();
    if (std::fwrite(head.data(), 1, head.size(), m_pFile) != head.size()) return Fail();
    // The stream's own buffer must reach the system first, or FlushToDisk would miss what is still
    // held in it.
    if (std::fflush(m_pFile) != 0) return Fail();
    if (!FlushToDisk(m_pFile)) return Fail();
    std::FILE* file = m_pFile;
    // Cleared before fclose, because the stream is gone even when fclose fails and Close must not
    // close it again.
    m_pFile = nullptr;
    if (std::fclose(file) != 0) return Fail();
    return true;
}
