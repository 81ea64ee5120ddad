#pragma once

#include <cstddef>
#include <cstdint>

// XXH64, fed in pieces of any size: a fast 64-bit hash (several GB/s) for telling one state of a whole
// file from another. Not for anything an attacker could choose to collide.
class CStreamHash {
  public:
    explicit CStreamHash(uint64_t seed = 0);
    void Add(const void* data, size_t size);
    uint64_t Value() const;

  private:
    uint64_t m_v[4];
    uint64_t m_nTotal = 0;
    unsigned char m_buffer[32];
    size_t m_nBuffered = 0;
    uint64_t m_nSeed;
};
