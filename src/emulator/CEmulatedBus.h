#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/CEmulatedDevice.h"
#include "emulator/CEmulatedDisk.h"
#include "emulator/CEmulatedSampler.h"
#include "emulator/EmulatorDescription.h"
#include "scsi/IScsiDriver.h"

// A SCSI bus in memory: adapters numbered from 0 with emulated samplers and disks on them, built in
// code or from a description (see EmulatorDescription.h). Safe to drive from a worker thread while
// another thread reads the accessors.
class CEmulatedBus : public IScsiDriver {
  public:
    CEmulatedBus() = default;
    ~CEmulatedBus() override = default;
    CEmulatedBus(const CEmulatedBus&) = delete;
    CEmulatedBus& operator=(const CEmulatedBus&) = delete;

    // A bus from a description, or null with a sentence in error.
    static std::shared_ptr<CEmulatedBus> Create(const std::string& description, std::string& error);
    // Adds the described devices; false (and nothing added) when the text is wrong or an address is taken.
    bool Configure(const std::string& description, std::string& error);

    CEmulatedSampler& AddSampler(uint8_t adapter, uint8_t target, const SamplerConfig& config = {},
                                 uint8_t lun = 0, uint8_t path = 0);
    CEmulatedDisk& AddDisk(uint8_t adapter, uint8_t target, uint8_t lun = 0, uint8_t path = 0);
    // At least n adapters, also without devices.
    void SetAdapterCount(uint8_t n);
    uint8_t AdapterCount() const;

    CEmulatedDevice* FindDevice(uint8_t adapter, uint8_t target, uint8_t lun = 0) const;
    CEmulatedSampler* FindSampler(uint8_t adapter, uint8_t target, uint8_t lun = 0) const;
    // The first sampler added, or null.
    CEmulatedSampler* FirstSampler() const;
    std::vector<CEmulatedDisk*> Disks() const;
    std::vector<CEmulatedSampler*> Samplers() const;

    // Every sample all samplers received, sampler by sampler, each in the order received.
    std::vector<EmulatedSample> ReceivedSamples() const;
    // WAV files with a smpl chunk and DIR/manifest.json for the received samples; false with error.
    bool WriteDump(const std::string& dir, std::string& error) const;

    bool OpenAdapter(uint8_t adapter) override;
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override;
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override;
    // No other program reaches this bus, so nothing is held; a sampler with the inuse fault acts as if
    // another program held it.
    std::unique_ptr<IScsiDeviceLock> LockDevice(const ScsiDeviceInfo& device, std::string& error) override;

  private:
    CEmulatedDevice* FindLocked(uint8_t adapter, uint8_t target, uint8_t lun) const;
    void Grow(uint8_t adapter);

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CEmulatedDevice>> m_devices; // discovery order
    uint8_t m_adapterCount = 0;
};
