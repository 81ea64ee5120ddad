#pragma once

#include <cstdint>

#include "base/ByteOrder.h"
#include "base/SamplerNameLength.h"

// Constants of SMDI messages, as the emulated sampler reads and writes them.
namespace smdiwire {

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
