#pragma once

#include <cstdint>
#include <string>

#include "scsi/ScsiCommands.h"

// Readable texts for what a target or the transport reported: the standard's names (from libsgutils2
// where it is there), and SMDI's own codes 80h-86h under sense key 09h.

// Bits 0 and 7 of the status byte are reserved; every reader masks them.
inline constexpr uint8_t ScsiStatusCode(uint8_t status) {
    return uint8_t(status & 0x7E);
}
inline constexpr uint8_t kScsiCheckCondition = 0x02;

// "CHECK CONDITION", "BUSY", ... or "status 0x%02x".
std::string DescribeScsiStatus(uint8_t status);

// Sense key, ASC/ASCQ and their meaning in one sentence, e.g.
// "ILLEGAL REQUEST (asc 0x20, ascq 0x00: Invalid command operation code)". Reads at most len bytes.
std::string DescribeSense(const uint8_t* sense, uint32_t len);

// The sense key of fixed or descriptor sense data; 0 when there is none.
uint8_t SenseKey(const uint8_t* sense, uint32_t len);
