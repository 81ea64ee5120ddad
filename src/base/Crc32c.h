#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32C (Castagnoli), as iSCSI and ext4 use it: the checksum of stored sample files. The processor's
// own instruction where there is one (several GB/s), else tables. Crc32c(a + b) ==
// Crc32cExtend(Crc32c(a), b): a file can be checked while it is read.
uint32_t Crc32cExtend(uint32_t crc, const void* data, size_t size);
inline uint32_t Crc32c(const void* data, size_t size) {
    return Crc32cExtend(0, data, size);
}
