#pragma once

#include <cstdint>

// Big-endian fields of SMDI messages, as the emulated sampler reads and writes them.
namespace smdiwire {

inline uint32_t Get16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}
inline uint32_t Get24(const uint8_t* p) {
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}
inline uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | Get24(p + 1);
}

inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void Put24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 16);
    Put16(p + 1, v);
}

inline constexpr uint32_t kHeader = 11;

// SCSI-level SMDI errors: sense key 09h with these additional sense codes.
inline constexpr uint8_t kSenseKeySmdi = 0x09;
inline constexpr uint8_t kAscReplyWaiting = 0x80;
inline constexpr uint8_t kAscNoReply = 0x81;
inline constexpr uint8_t kAscSendTooShort = 0x82;
inline constexpr uint8_t kAscAllocationTooShort = 0x83;
inline constexpr uint8_t kAscNotSmdi = 0x84;
inline constexpr uint8_t kAscLengthsDisagree = 0x85;
inline constexpr uint8_t kAscWrongLength = 0x86;

} // namespace smdiwire
