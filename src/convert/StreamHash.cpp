#include "convert/StreamHash.h"

#include <cstring>

#include "base/ByteOrder.h"

namespace {

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kP3 = 0x165667B19E3779F9ull;
constexpr uint64_t kP4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kP5 = 0x27D4EB2F165667C5ull;

uint64_t Rotl(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

uint64_t Round(uint64_t acc, uint64_t input) {
    acc += input * kP2;
    acc = Rotl(acc, 31);
    return acc * kP1;
}

uint64_t Merge(uint64_t acc, uint64_t value) {
    acc ^= Round(0, value);
    return acc * kP1 + kP4;
}

} // namespace

CStreamHash::CStreamHash(uint64_t seed)
    : m_v{seed + kP1 + kP2, seed + kP2, seed, seed - kP1}, m_buffer{}, m_nSeed(seed) {}

void CStreamHash::Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    m_nTotal += size;
    if (m_nBuffered + size < 32) {
        if (size) std::memcpy(m_buffer + m_nBuffered, p, size);
        m_nBuffered += size;
        return;
    }
    if (m_nBuffered) {
        const size_t fill = 32 - m_nBuffered;
        std::memcpy(m_buffer + m_nBuffered, p, fill);
        for (size_t lane = 0; lane < 4; ++lane)
            m_v[lane] = Round(m_v[lane], GetLe64(m_buffer + 8 * lane));
        p += fill;
        size -= fill;
        m_nBuffered = 0;
    }
    for (; size >= 32; p += 32, size -= 32)
        for (size_t lane = 0; lane < 4; ++lane)
            m_v[lane] = Round(m_v[lane], GetLe64(p + 8 * lane));
    if (size) std::memcpy(m_buffer, p, size);
    m_nBuffered = size;
}

uint64_t CStreamHash::Value() const {
    uint64_t h = 0;
    if (m_nTotal >= 32) {
        h = Rotl(m_v[0], 1) + Rotl(m_v[1], 7) + Rotl(m_v[2], 12) + Rotl(m_v[3], 18);
        for (const uint64_t v : m_v)
            h = Merge(h, v);
    } else {
        h = m_nSeed + kP5;
    }
    h += m_nTotal;
    const unsigned char* p = m_buffer;
    size_t left = m_nBuffered;
    for (; left >= 8; p += 8, left -= 8) {
        h ^= Round(0, GetLe64(p));
        h = Rotl(h, 27) * kP1 + kP4;
    }
    if (left >= 4) {
        h ^= uint64_t(GetLe32(p)) * kP1;
        h = Rotl(h, 23) * kP2 + kP3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) {
        h ^= uint64_t(*p) * kP5;
        h = Rotl(h, 11) * kP1;
    }
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}
