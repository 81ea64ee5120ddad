#pragma once

#include <cstdint>

// The SCSI numbers the host and the emulated devices both use: operation codes, sense keys and the
// peripheral device types of an INQUIRY.
inline constexpr uint8_t kScsiRequestSense = 0x03;
inline constexpr uint8_t kScsiRead6 = 0x08; // RECEIVE (6) to a processor device
inline constexpr uint8_t kScsiReceive6 = 0x08;
inline constexpr uint8_t kScsiWrite6 = 0x0A; // SEND (6) to a processor device
inline constexpr uint8_t kScsiSend6 = 0x0A;
inline constexpr uint8_t kScsiInquiry = 0x12;

inline constexpr uint8_t kSenseKeyHardwareError = 0x04;
inline constexpr uint8_t kSenseKeyIllegalRequest = 0x05;
inline constexpr uint8_t kSenseKeyUnitAttention = 0x06;

// An SMDI slave is a processor device; to anything else (a disk) a SEND (6) is a write.
inline constexpr uint8_t kScsiProcessorDevice = 0x03;
// "Unknown or no device type", for a device whose INQUIRY failed.
inline constexpr uint8_t kScsiUnknownDevice = 0x1F;
