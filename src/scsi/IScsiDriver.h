#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the platform (or the emulated bus) tells about one device.
struct ScsiDeviceInfo {
    uint8_t adapter = 0;
    uint8_t path = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    uint8_t peripheral = 0; // byte 0 of the inquiry data, unmasked
    bool claimed = false;
    std::string node;        // "/dev/sg3", or a name the emulator gives
    bool accessible = true;  // false: listed, but requests fail with accessError
    std::string accessError; // e.g. "permission denied on /dev/sg3: add yourself to the group disk"
    std::string vendor;      // as the platform reports it (may be empty)
    std::string model;
};

enum class ScsiDirection { None, In, Out };

struct ScsiCommand {
    const uint8_t* cdb = nullptr;
    uint8_t cdbLen = 0;
    ScsiDirection direction = ScsiDirection::None;
    uint8_t* data = nullptr;
    uint32_t dataLen = 0;
    uint32_t timeoutSeconds = 10;
    uint8_t senseLen = 14; // sense bytes wanted
};

struct ScsiCommandResult {
    bool transportOk = false; // false: the pass-through call itself failed
    int osError = 0;          // errno when the call failed
    std::string errorText;    // one readable sentence when something failed
    uint8_t scsiStatus = 0;
    uint16_t hostStatus = 0;
    uint16_t driverStatus = 0;
    int32_t residual = 0;
    uint8_t sense[32] = {};
    uint8_t senseLen = 0; // sense bytes actually returned
};

// Held while a search, a verification or a batch talks to a device: another program that asks for the
// same device meanwhile is refused. Releases on destruction.
class IScsiDeviceLock {
  public:
    virtual ~IScsiDeviceLock() = default;
};

// A lock that holds nothing, for buses that no other program can reach.
class CNoScsiDeviceLock : public IScsiDeviceLock {};

// The platform part of the request layer: one implementation per platform, plus the emulated bus.
class IScsiDriver {
  public:
    virtual ~IScsiDriver() = default;
    // Adapter n exists. The numbers are the platform's own (the kernel's host numbers on Linux).
    virtual bool OpenAdapter(uint8_t adapter) = 0;
    // An adapter numbered above n exists, so a scan goes on past n when n does not open (a gap).
    virtual bool HasAdapterAbove(uint8_t adapter) const {
        (void)adapter;
        return false;
    }
    // Why the last discovery found no device, in words a person can act on; empty when all is well.
    virtual std::string DiscoveryError() const { return {}; }
    // Devices of an opened adapter in discovery order; false when the adapter cannot list them.
    virtual bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) = 0;
    // Runs one command synchronously on a device that ListDevices returned.
    virtual ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) = 0;
    // The device for this program alone; null with a sentence in error when another program holds it.
    virtual std::unique_ptr<IScsiDeviceLock> LockDevice(const ScsiDeviceInfo& device, std::string& error) {
        (void)device;
        error.clear();
        return std::make_unique<CNoScsiDeviceLock>();
    }
};
