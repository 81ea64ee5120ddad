#pragma once

#include <cstdint>
#include <vector>

// Fields of several bytes. SMDI messages are big-endian; RIFF/WAV files and Windows structures are
// little-endian. Get reads from a pointer, Put writes at a pointer, Append adds to the end of a buffer.

inline uint32_t GetBe16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}
// The bytes 01 02 03 give 0x010000 | 0x0203 = 0x010203; the top byte of the result is 0.
inline uint32_t GetBe24(const uint8_t* p) {
    return (uint32_t(p[0]) << 16) | GetBe16(p + 1);
}
inline uint32_t GetBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | GetBe24(p + 1);
}

// The casts drop bits above the field's width: 0x12345 is stored as 23 45.
inline void PutBe16(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}
inline void PutBe24(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 16);
    PutBe16(p + 1, value);
}
inline void PutBe32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    PutBe24(p + 1, value);
}

inline uint32_t GetLe16(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
inline uint32_t GetLe32(const uint8_t* p) {
    return GetLe16(p) | (GetLe16(p + 2) << 16);
}

inline uint64_t GetLe64(const uint8_t* p) {
    return GetLe32(p) | (uint64_t(GetLe32(p + 4)) << 32);
}

inline void PutLe16(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t value) {
    PutLe16(p, value & 0xFFFF);
    PutLe16(p + 2, value >> 16);
}

inline void AppendLe16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    AppendLe16(out, value & 0xFFFF);
    AppendLe16(out, value >> 16);
}
inline void AppendBe16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}
inline void AppendBe32(std::vector<uint8_t>& out, uint32_t value) {
    AppendBe16(out, value >> 16);
    AppendBe16(out, value & 0xFFFF);
}
