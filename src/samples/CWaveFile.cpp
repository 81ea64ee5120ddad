#include "samples/CWaveFile.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The fixed fmt fields reach up to the end of a 16-byte fmt payload.
constexpr uint32_t kFixedHeaderEnd = 36;

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool IdAt(const uint8_t* view, uint64_t size, uint64_t pos, const char id[4]) {
    return pos + 4 <= size && std::memcmp(view + pos, id, 4) == 0;
}

bool LooksLikeId(const uint8_t* view, uint64_t size, uint64_t pos) {
    if (pos + 4 > size) return false;
    for (int i = 0; i < 4; ++i)
        if (view[pos + i] < 0x20 || view[pos + i] > 0x7E) return false;
    return true;
}

// Position after the chunk at `pos` (its header must be inside the file), its pad byte included.
uint64_t NextChunk(const uint8_t* view, uint64_t size, uint64_t pos) {
    uint32_t chunkSize = Le32(view + pos + 4);
    uint64_t next = pos + 8 + chunkSize + (chunkSize & 1u);
    // Some writers forget the pad byte after an odd-sized chunk: take the unpadded position
    // when only it holds something that looks like a chunk id.
    if ((chunkSize & 1u) && !LooksLikeId(view, size, next) && LooksLikeId(view, size, next - 1)) --next;
    return next;
}

} // namespace

uint8_t CWaveFile::Open(const std::string& path) {
    m_pCursor = m_pRiff = m_pFmt = m_pData = nullptr;
    m_smpl = SmplHeader{};
    m_loop = SmplLoop{};
    m_nDataSize = 0;
    m_bChunkWalk = false;
    if (!m_file.Open(path)) return 1;
    return Parse();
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

uint8_t CWaveFile::Parse() {
    const uint8_t* view = m_file.m_pView;
    const uint64_t size = m_file.m_nSize;

    m_pRiff = view;
    if (!IdAt(view, size, 0, "RIFF")) return 2;
    if (!IdAt(view, size, 8, "WAVE")) return 3;
    if (!IdAt(view, size, 12, "fmt ") || size < kFixedHeaderEnd) return 4;
    m_pFmt = view + 12;

    // Walk the chunk list, so that the bytes "data" or "smpl" inside a text or inside the audio
    // are never taken for a chunk, and a smpl chunk before the audio is seen too.
    bool smplFound = false;
    uint64_t dataPos = 0;
    bool dataFound = false;
    // Payloads of the chunks after fmt that the walk passed while every chunk so far fitted the file:
    // a fallback scan must not take text inside them for a chunk header.
    std::vector<std::pair<uint64_t, uint64_t>> passed;
    bool inStep = true;
    for (uint64_t pos = 12; pos + 8 <= size; pos = NextChunk(view, size, pos)) {
        if (!dataFound && IdAt(view, size, pos, "data")) {
            dataPos = pos;
            dataFound = true;
        } else if (!smplFound && IdAt(view, size, pos, "smpl") && pos + sizeof(SmplHeader) <= size) {
            CopySmpl(static_cast<uint32_t>(pos));
            smplFound = true;
        }
        if (dataFound && smplFound) break;
        const uint64_t payloadEnd = pos + 8 + Le32(view + pos + 4);
        inStep = inStep && LooksLikeId(view, size, pos) && payloadEnd <= size;
        if (inStep && pos != 12) passed.emplace_back(pos + 8, payloadEnd);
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
            if (IdAt(view, size, pos, "data")) {
                dataPos = pos;
                dataFound = true;
                break;
            }
        }
        if (!dataFound) return 5;
    }

    m_pData = view + dataPos;
    m_pCursor = m_pData + 8;
    const uint64_t available = size - (dataPos + 8);
    m_nDataSize = static_cast<uint32_t>(std::min<uint64_t>(Le32(m_pData + 4), available));

    if (!smplFound) {
        // The chunks after the audio may still be in order; never search the audio itself. The walk
        // too may have lost step after the audio (an odd chunk without its pad byte).
        uint32_t declared = Le32(m_pData + 4);
        uint64_t after = dataPos + 8 + declared + (declared & 1u);
        if (!FindSmplByWalk(after)) {
            uint64_t from = dataPos + 8 + m_nDataSize;
            for (uint64_t pos = from; pos + sizeof(SmplHeader) <= size; ++pos) {
                if (IdAt(view, size, pos, "smpl")) {
                    CopySmpl(static_cast<uint32_t>(pos));
                    break;
                }
            }
        }
    }
    return 0;
}

bool CWaveFile::FindSmplByWalk(uint64_t from) {
    const uint8_t* view = m_file.m_pView;
    const uint64_t size = m_file.m_nSize;
    for (uint64_t pos = from; pos + 8 <= size; pos = NextChunk(view, size, pos)) {
        if (IdAt(view, size, pos, "smpl") && pos + sizeof(SmplHeader) <= size) {
            CopySmpl(static_cast<uint32_t>(pos));
            return true;
        }
    }
    return false;
}

// Copies the 44-byte header and, when it counts loops and the record is inside the file, the first loop.
void CWaveFile::CopySmpl(uint32_t offset) {
    const uint8_t* p = m_file.m_pView + offset;
    m_smpl.id = Le32(p);
    m_smpl.size = Le32(p + 4);
    m_smpl.manufacturer = Le32(p + 8);
    m_smpl.product = Le32(p + 12);
    m_smpl.samplePeriod = Le32(p + 16);
    m_smpl.midiUnityNote = Le32(p + 20);
    m_smpl.midiPitchFraction = Le32(p + 24);
    m_smpl.smpteFormat = Le32(p + 28);
    m_smpl.smpteOffset = Le32(p + 32);
    m_smpl.sampleLoops = Le32(p + 36);
    m_smpl.samplerData = Le32(p + 40);
    if (m_smpl.sampleLoops != 0 &&
        static_cast<uint64_t>(offset) + sizeof(SmplHeader) + sizeof(SmplLoop) <= m_file.m_nSize) {
        const uint8_t* q = p + sizeof(SmplHeader);
        m_loop.cuePointId = Le32(q);
        m_loop.type = Le32(q + 4);
        m_loop.start = Le32(q + 8);
        m_loop.end = Le32(q + 12);
        m_loop.fraction = Le32(q + 16);
        m_loop.playCount = Le32(q + 20);
    }
}

uint16_t CWaveFile::Channels() const {
    return m_pFmt ? Le16(m_pFmt + 10) : 0;
}
uint32_t CWaveFile::SampleRate() const {
    return m_pFmt ? Le32(m_pFmt + 12) : 0;
}
uint16_t CWaveFile::BitsPerSample() const {
    return m_pFmt ? Le16(m_pFmt + 22) : 0;
}
uint32_t CWaveFile::DataSize() const {
    return m_pData ? m_nDataSize : 0;
}
uint32_t CWaveFile::DeclaredDataSize() const {
    return m_pData ? Le32(m_pData + 4) : 0;
}
