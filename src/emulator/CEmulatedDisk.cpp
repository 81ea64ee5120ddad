#include "emulator/CEmulatedDisk.h"
#include "scsi/ScsiCommands.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBlockSize = 512;

} // namespace

std::vector<EmulatedCommand> CEmulatedDisk::Writes() const {
    std::vector<EmulatedCommand> writes;
    for (auto& command : Commands()) {
        if (!command.cdb.empty() && command.cdb[0] == kScsiWrite6) writes.push_back(command);
    }
    return writes;
}

ScsiCommandResult CEmulatedDisk::ExecuteOther(const ScsiCommand& command) {
    const uint8_t opcode = command.cdb[0];
    if (opcode != kScsiRead6 && opcode != kScsiWrite6)
        return CheckCondition(kSenseKeyIllegalRequest, 0x20); // invalid operation code
    // Byte 4 counts blocks (0 means 256); the data is blocks x 512 bytes.
    const uint32_t blocks = command.cdb[4] == 0 ? 256 : command.cdb[4];
    const uint32_t bytes = blocks * kBlockSize;
    if (opcode == kScsiRead6) {
        if (command.direction == ScsiDirection::In && command.data != nullptr)
            std::memset(command.data, 0, std::min(bytes, command.dataLen));
        return Good(std::min(bytes, command.dataLen), command.dataLen);
    }
    return Good();
}
