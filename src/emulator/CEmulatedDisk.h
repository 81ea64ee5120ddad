#pragma once

#include <cstdint>

#include "emulator/CEmulatedDevice.h"

// A direct-access disk. To it, opcode 0Ah is WRITE (6): every one is recorded, so a test can prove
// that no SMDI message ever reached a disk. READ (6) returns zeros.
class CEmulatedDisk : public CEmulatedDevice {
  public:
    using CEmulatedDevice::CEmulatedDevice;

    // Every WRITE (6) (SEND (6) to a sampler) the disk received, with all its data.
    std::vector<EmulatedCommand> Writes() const;

  protected:
    uint8_t Peripheral() const override { return 0x00; }
    std::string Vendor() const override { return "SEAGATE"; }
    std::string Product() const override { return "ST39102LW"; }
    std::string Revision() const override { return "0004"; }
    ScsiCommandResult ExecuteOther(const ScsiCommand& command) override;
    size_t LoggedDataBytes() const override { return SIZE_MAX; }
    size_t LoggedCommands() const override { return SIZE_MAX; } // every write counts
};
