/*
 * Streams interleaved samples to disk behind a provisional 44-byte header, then goes back and
 * writes the real sizes over it. Calls go Open, Write for each block, then Finish. Open keeps the
 * rate and channel count and Write adds up the frames, which together give Finish its sizes.
 * Failures go through Fail, which turns errno into text and returns false.
 */
#include "convert/WavWriter16.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/DurableFile.h"

namespace {
// Low byte first whatever the machine's own order: 0x1234 becomes 34 12. Bits above the lower 16
// are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(id[i]));
}

// riffSize counts the bytes after its own field, so it is the file length less 8. At 44100 Hz
// stereo the byte rate is 176400 and a frame takes 4 bytes.
std::vector<uint8_t> Header(uint32_t rate, int channels, uint32_t dataBytes, uint32_t riffSize) {
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    Put32(b, riffSize);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1); // PCM
    Put16(b, uint32_t(channels));
    Put32(b, rate);
    Put32(b, rate * uint32_t(channels) * 2);
    Put16(b, uint32_t(channels) * 2);
    Put16(b, 16);
    PutId(b, "data");
    Put32(b, dataBytes);
    return b;
}
} // namespace

CWavWriter16::~CWavWriter16() {
    // Reached with an open file when Finish was not called or failed before its close.
    if (m_pFile) std::fclose(m_pFile);
}

bool CWavWriter16::Fail() {
    // An errno of 0 would read as success, so EIO takes its place.
    m_strError = std::strerror(errno ? errno : EIO);
    return false;
}

bool CWavWriter16::Open(const std::string& path, uint32_t rate, int channels) {
    m_nChannels = channels;
    m_nFrames = 0;
    errno = 0;
    m_pFile = std::fopen(path.c_str(), "wb");
    if (!m_pFile) return Fail();
    std::setvbuf(m_pFile, nullptr, _IOFBF, 1 << 18);
    // Both sizes are zero for now; Finish writes a header of the same length over this one.
    const std::vector<uint8_t> header = Header(rate, channels, 0, 0);
    if (std::fwrite(header.data(), 1, header.size(), m_pFile) != header.size()) return Fail();
    m_nRate = rate;
    return true;
}

bool CWavWriter16::Write(const int16_t* samples, size_t frames) {
    const size_t count = frames * size_t(m_nChannels);
    if (count == 0) return true;
    static_assert(sizeof(int16_t) == 2);
    // WAV is little-endian, as is every machine Kestrova runs on; turn the bytes on any other.
    if constexpr (std::endian::native == std::endian::little) {
        if (std::fwrite(samples, 2, count, m_pFile) != count) return Fail();
    } else {
        std::vector<uint8_t> bytes(count * 2);
        for (size_t i = 0; i < count; ++i) {
            bytes[2 * i] = uint8_t(uint16_t(samples[i]));
            bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size()) return Fail();
    }
    // Counted only once the whole block was accepted, because Finish derives the sizes from this
    // number.
    m_nFrames += frames;
    return true;
}

bool CWavWriter16::Finish(const SampleMetadata& meta) {
    const uint64_t dataBytes = m_nFrames * uint64_t(m_nChannels) * 2;
    std::vector<uint8_t> smpl;
    if (meta.m_bPresent) {
        PutId(smpl, "smpl");
        // The size leaves out the 8 bytes of id and size: nine 32-bit fields make 36, and a loop
        // record of six more makes 60.
        Put32(smpl, 36 + (meta.m_bLoop ? 24 : 0));
        Put32(smpl, 0);                                 // manufacturer
        Put32(smpl, 0);                                 // product
        // The division truncates: 44100 Hz gives 22675.
        Put32(smpl, uint32_t(1000000000ull / m_nRate)); // sample period in ns
        Put32(smpl, meta.m_nUnityNote);
        Put32(smpl, meta.m_nPitchFraction);
        Put32(smpl, 0); // SMPTE format
        Put32(smpl, 0); // SMPTE offset
        Put32(smpl, meta.m_bLoop ? 1 : 0);
        Put32(smpl, 0); // sampler data
        if (meta.m_bLoop) {
            Put32(smpl, 0); // cue point id
            Put32(smpl, meta.m_nLoopType);
            Put32(smpl, meta.m_nLoopStart);
            Put32(smpl, meta.m_nLoopEnd);
            Put32(smpl, 0); // fraction
            Put32(smpl, 0); // play count: endless
        }
    }
    if (!smpl.empty() && std::fwrite(smpl.data(), 1, smpl.size(), m_pFile) != smpl.size()) return Fail();
    // 1000 stereo frames are 4000 data bytes, so the RIFF size is 4036 without a smpl chunk and
    // 4104 with a looped one.
    const std::vector<uint8_t> header =
        Header(m_nRate, m_nChannels, uint32_t(dataBytes), uint32_t(36 + dataBytes + smpl.size()));
    if (std::fseek(m_pFile, 0, SEEK_SET) != 0) return Fail();
    if (std::fwrite(header.data(), 1, header.size(), m_pFile) != header.size()) return Fail();
    // Empties the stdio buffer first; FlushToDisk could not reach bytes still held there.
    if (std::fflush(m_pFile) != 0) return Fail();
    if (!FlushToDisk(m_pFile)) return Fail();
    std::FILE* file = m_pFile;
    // Cleared before the close because the stream is gone even when fclose fails, and the
    // destructor would close it again.
    m_pFile = nullptr;
    if (std::fclose(file) != 0) return Fail();
    return true;
}
