#include "transfer/CSampleReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kBlockBytes = 1u << 20;

} // namespace

void CSampleReader::ReadInBlocks(uint64_t audioBytes) {
    m_nAudioBytes = audioBytes;
    m_block.clear();
    m_nBlockAt = 0;
}

bool CSampleReader::Take(uint64_t offset, uint8_t* out, uint32_t bytes) {
    if (m_nAudioBytes == 0 || offset + bytes > m_nAudioBytes) return Read(offset, out, bytes);
    if (offset < m_nBlockAt || offset + bytes > m_nBlockAt + m_block.size()) {
        const uint64_t length = std::min(std::max(kBlockBytes, uint64_t(bytes)), m_nAudioBytes - offset);
        m_block.resize(size_t(length));
        if (!Read(offset, m_block.data(), uint32_t(length))) {
            m_block.clear();
            return false;
        }
        m_nBlockAt = offset;
    }
    std::memcpy(out, m_block.data() + (offset - m_nBlockAt), bytes);
    return true;
}
