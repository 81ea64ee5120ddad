#pragma once

#include <cstdint>
#include <string>

// Readable texts for what a target or the transport reported.

// "CHECK CONDITION", "BUSY", ... or "status 0x%02x".
std::string DescribeScsiStatus(uint8_t status);

// Sense key, ASC/ASCQ and their meaning in one sentence, e.g.
// "ILLEGAL REQUEST (asc 0x20, ascq 0x00: invalid command operation code)". Reads at most len bytes.
std::string DescribeSense(const uint8_t* sense, uint32_t len);
