#include "samples/CWaveFile.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/ByteOrder.h"
#include "samples/ChunkWalk.h"
#include "samples/WaveWriter.h"

namespace {

// The fixed fmt fields reach up to the end of a 16-byte fmt payload.
constexpr uint32_t kFixedHeaderEnd = 36;

} // namespace

// The file's bytes as the parser asks for them: straight from the mapping, or read a window at a time.
class CWaveFile::ByteWindow {
  public:
    explicit ByteWindow(const CMappedFile& file) : m_file(file), m_size(file.m_nSize) {}

    uint64_t Size() const { return m_size; }

    // The n bytes at pos (n at most the window), or null when they are not all inside the file.
    const uint8_t* Get(uint64_t pos, size_t n) {
        if (pos + n > m_size) return nullptr;
        if (m_file.m_pView) return m_file.m_pView + pos;
        if (pos < m_start || pos + n > m_start + m_length) {
            m_start = pos;
            m_length = m_file.ReadAt(pos, m_buffer, sizeof m_buffer);
            // A file that shrank since it was opened ends here.
            if (m_length < n) return nullptr;
        }
        return m_buffer + (pos - m_start);
    }

    bool IdAt(uint64_t pos, const char id[4]) {
        const uint8_t* p = Get(pos, 4);
        return p && std::memcmp(p, id, 4) == 0;
    }

    // 0 when the four bytes are not inside the file.
    uint32_t Le32At(uint64_t pos) {
        const uint8_t* p = Get(pos, 4);
        return p ? GetLe32(p) : 0;
    }

    // The chunks from `start` on, through the one chunk walk.
    CChunkWalk Chunks(uint64_t start) {
        return CChunkWalk(
            [this](uint64_t pos, uint8_t* out, size_t n) {
                const uint8_t* p = Get(pos, n);
                if (p) std::memcpy(out, p, n);
                return p != nullptr;
            },
            m_size, false, start);
    }

  private:
    const CMappedFile& m_file;
    uint64_t m_size;
    uint8_t m_buffer[1024]; // the usual header in one read, without copying much of the audio
    uint64_t m_start = 0;
    size_t m_length = 0;
};

void CWaveFile::Reset() {
    m_pCursor = m_pRiff = m_pFmt = m_pData = nullptr;
    m_smpl = SmplHeader{};
    m_loop = SmplLoop{};
    m_nDataSize = 0;
    m_nDeclaredDataSize = 0;
    m_bDataFound = false;
    m_bChunkWalk = false;
    m_bSmplFound = false;
    m_nChannels = 0;
    m_nSampleRate = 0;
    m_nBitsPerSample = 0;
    m_nFormatTag = 0;
    m_strInfoName.clear();
    m_bOurs = false;
    m_nWrittenRootKey = -1;
}

uint8_t CWaveFile::Open(const std::string& path) {
    Reset();
    if (!m_file.Open(path)) return 1;
    ByteWindow bytes(m_file);
    return Parse(bytes);
}

uint8_t CWaveFile::ReadHeaders(const std::string& path) {
    Reset();
    if (!m_file.OpenUnmapped(path)) return 1;
    ByteWindow bytes(m_file);
    const uint8_t result = Parse(bytes);
    m_file.Close();
    return result;
}

const char* CWaveFile::ResultText(uint8_t code) {
    switch (code) {
    case 0:
        return "read";
    case 1:
        return "cannot open the file (missing, unreadable or empty)";
    case 2:
        return "not a RIFF file";
    case 3:
        return "not a WAVE file";
    case 4:
        return "no complete fmt chunk at offset 12";
    case 5:
        return "no data chunk";
    default:
        return "unknown result";
    }
}

uint8_t CWaveFile::Parse(ByteWindow& bytes) {
    const uint8_t* view = m_file.m_pView;
    const uint64_t size = bytes.Size();

    m_pRiff = view;
    if (!bytes.IdAt(0, "RIFF")) return 2;
    if (!bytes.IdAt(8, "WAVE")) return 3;
    if (!bytes.IdAt(12, "fmt ") || size < kFixedHeaderEnd) return 4;
    if (view) m_pFmt = view + 12;
    const uint8_t* fmt = bytes.Get(12, kFixedHeaderEnd - 12);
    if (!fmt) return 4;
    m_nChannels = static_cast<uint16_t>(GetLe16(fmt + 10));
    m_nSampleRate = GetLe32(fmt + 12);
    m_nBitsPerSample = static_cast<uint16_t>(GetLe16(fmt + 22));
    ReadFormatTag(bytes);

    // Walk the chunk list, so that the bytes "data" or "smpl" inside a text or inside the audio
    // are never taken for a chunk, and a smpl chunk before the audio is seen too.
    bool smplFound = false;
    bool infoFound = false;
    uint64_t dataPos = 0;
    bool dataFound = false;
    // Payloads of the chunks after fmt that the walk passed while every chunk so far fitted the file:
    // a fallback scan must not take text inside them for a chunk header.
    std::vector<std::pair<uint64_t, uint64_t>> passed;
    bool inStep = true;
    CChunkWalk walk = bytes.Chunks(12);
    for (ChunkHeader chunk; walk.Next(chunk);) {
        const uint64_t pos = chunk.pos;
        if (!dataFound && chunk.Is("data")) {
            dataPos = pos;
            dataFound = true;
        } else if (!smplFound && chunk.Is("smpl") && pos + sizeof(SmplHeader) <= size) {
            CopySmpl(bytes, pos);
            smplFound = true;
        } else if (chunk.Is("kroo") && chunk.size >= 4) {
            const uint8_t* root = bytes.Get(pos + 8, 1);
            if (root && *root <= 127) m_nWrittenRootKey = *root;
        } else if (!infoFound && chunk.Is("LIST") && bytes.IdAt(pos + 8, "INFO")) {
            ReadInfoList(bytes, pos);
            infoFound = true;
        }
        if (dataFound && smplFound && infoFound) break;
        inStep = inStep && chunk.readable && chunk.fits;
        if (inStep && pos != 12) passed.emplace_back(chunk.PayloadPos(), chunk.PayloadPos() + chunk.size);
    }
    m_bChunkWalk = dataFound;

    if (!dataFound) {
        // A chunk size is off somewhere: fall back to the first "data" after the fixed header that
        // lies outside the chunks the walk could follow.
        for (uint64_t pos = kFixedHeaderEnd; pos + 8 <= size; ++pos) {
            auto inside = std::find_if(passed.begin(), passed.end(),
                                       [pos](const auto& c) { return pos >= c.first && pos < c.second; });
            if (inside != passed.end()) {
                pos = inside->second - 1;
                continue;
            }
            if (bytes.IdAt(pos, "data")) {
                dataPos = pos;
                dataFound = true;
                break;
            }
        }
        if (!dataFound) return 5;
    }

    m_bDataFound = true;
    if (view) {
        m_pData = view + dataPos;
        m_pCursor = m_pData + 8;
    }
    m_nDeclaredDataSize = bytes.Le32At(dataPos + 4);
    const uint64_t available = size - (dataPos + 8);
    m_nDataSize = static_cast<uint32_t>(std::min<uint64_t>(m_nDeclaredDataSize, available));

    if (!smplFound) {
        // The chunks after the audio may still be in order; never search the audio itself. The walk
        // too may have lost step after the audio (an odd chunk without its pad byte).
        const uint32_t declared = m_nDeclaredDataSize;
        const uint64_t after = dataPos + 8 + declared + (declared & 1u);
        if (!FindSmplByWalk(bytes, after)) {
            const uint64_t from = dataPos + 8 + m_nDataSize;
            for (uint64_t pos = from; pos + sizeof(SmplHeader) <= size; ++pos) {
                if (bytes.IdAt(pos, "smpl")) {
                    CopySmpl(bytes, pos);
                    break;
                }
            }
        }
    }
    return 0;
}

bool CWaveFile::FindSmplByWalk(ByteWindow& bytes, uint64_t from) {
    const uint64_t size = bytes.Size();
    CChunkWalk walk = bytes.Chunks(from);
    for (ChunkHeader chunk; walk.Next(chunk);) {
        if (chunk.Is("smpl") && chunk.pos + sizeof(SmplHeader) <= size) {
            CopySmpl(bytes, chunk.pos);
            return true;
        }
    }
    return false;
}

void CWaveFile::ReadFormatTag(ByteWindow& bytes) {
    const uint8_t* tag = bytes.Get(20, 2);
    m_nFormatTag = tag ? GetLe16(tag) : 0;
    if (m_nFormatTag != 0xFFFE) return;
    // EXTENSIBLE: cbSize of at least 22, then valid bits, channel mask and the subformat GUID.
    const uint32_t fmtSize = bytes.Le32At(16);
    const uint8_t* ext = fmtSize >= 40 ? bytes.Get(20 + 16, 24) : nullptr;
    if (!ext || GetLe16(ext) < 22) return;
    static const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    const uint8_t* guid = ext + 8;
    if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) == 0) m_nFormatTag = GetLe16(guid);
}

// The INFO texts: INAM, the sample's name, and ISFT, the program that wrote the file.
void CWaveFile::ReadInfoList(ByteWindow& bytes, uint64_t offset) {
    const uint64_t end = std::min<uint64_t>(offset + 8 + bytes.Le32At(offset + 4), bytes.Size());
    auto text = [&](uint64_t at, uint32_t size) {
        std::string out;
        // Names are short; a long text is not one of ours, nor a name the sampler could take.
        for (uint32_t i = 0; i < size && i < 256; ++i) {
            const uint8_t* c = bytes.Get(at + i, 1);
            if (!c || *c == 0) break;
            out += char(*c);
        }
        return out;
    };
    for (uint64_t pos = offset + 12; pos + 8 <= end;) {
        const uint32_t size = bytes.Le32At(pos + 4);
        if (pos + 8 + size > end) break;
        if (bytes.IdAt(pos, "INAM")) m_strInfoName = text(pos + 8, size);
        if (bytes.IdAt(pos, "ISFT")) m_bOurs = text(pos + 8, size) == kWaveSoftware;
        pos += 8 + uint64_t(size) + (size & 1u);
    }
}

// Copies the 44-byte header and, when it counts loops and the record is inside the file, the first loop.
void CWaveFile::CopySmpl(ByteWindow& bytes, uint64_t offset) {
    m_bSmplFound = true;
    const uint8_t* p = bytes.Get(offset, sizeof(SmplHeader));
    if (!p) return;
    m_smpl.id = GetLe32(p);
    m_smpl.size = GetLe32(p + 4);
    m_smpl.manufacturer = GetLe32(p + 8);
    m_smpl.product = GetLe32(p + 12);
    m_smpl.samplePeriod = GetLe32(p + 16);
    m_smpl.midiUnityNote = GetLe32(p + 20);
    m_smpl.midiPitchFraction = GetLe32(p + 24);
    m_smpl.smpteFormat = GetLe32(p + 28);
    m_smpl.smpteOffset = GetLe32(p + 32);
    m_smpl.sampleLoops = GetLe32(p + 36);
    m_smpl.samplerData = GetLe32(p + 40);
    if (m_smpl.sampleLoops == 0) return;
    const uint8_t* q = bytes.Get(offset + sizeof(SmplHeader), sizeof(SmplLoop));
    if (!q) return;
    m_loop.cuePointId = GetLe32(q);
    m_loop.type = GetLe32(q + 4);
    m_loop.start = GetLe32(q + 8);
    m_loop.end = GetLe32(q + 12);
    m_loop.fraction = GetLe32(q + 16);
    m_loop.playCount = GetLe32(q + 20);
}

uint16_t CWaveFile::Channels() const {
    return m_nChannels;
}
uint32_t CWaveFile::SampleRate() const {
    return m_nSampleRate;
}
uint16_t CWaveFile::BitsPerSample() const {
    return m_nBitsPerSample;
}
uint32_t CWaveFile::DataSize() const {
    return m_bDataFound ? m_nDataSize : 0;
}
uint32_t CWaveFile::DeclaredDataSize() const {
    return m_bDataFound ? m_nDeclaredDataSize : 0;
}
