#include "emulator/CEmulatedBus.h"

#include <algorithm>
#include <tuple>

#include "emulator/SampleDump.h"

std::shared_ptr<CEmulatedBus> CEmulatedBus::Create(const std::string& description, std::string& error) {
    auto bus = std::make_shared<CEmulatedBus>();
    if (!bus->Configure(description, error)) return nullptr;
    return bus;
}

bool CEmulatedBus::Configure(const std::string& description, std::string& error) {
    EmulatorDescription parsed;
    if (!ParseEmulatorDescription(description, parsed, error)) return false;
    // A clash with a device already on the bus returns before anything is added, so the bus stays
    // as it was. The path is not part of the comparison.
    for (const auto& entry : parsed.devices) {
        if (FindDevice(entry.adapter, entry.target, entry.lun) != nullptr) {
            error = "two devices at " + std::to_string(entry.adapter) + ":" + std::to_string(entry.target) +
                    ":" + std::to_string(entry.lun);
            return false;
        }
    }
    for (const auto& entry : parsed.devices) {
        if (entry.config.model == EmulatedModel::Disk)
            AddDisk(entry.adapter, entry.target, entry.lun, entry.path);
        else
            AddSampler(entry.adapter, entry.target, entry.config, entry.lun, entry.path);
    }
    // Zero leaves the count to the devices' own adapter numbers. A count of 1 with a device on
    // adapter 2 still ends as 3, since SetAdapterCount does not lower it.
    if (parsed.adapters != 0) SetAdapterCount(parsed.adapters);
    return true;
}

// The caller holds m_mutex. A device on adapter 2 raises the count to 3, so adapters 0 and 1 exist
// too, even when empty.
void CEmulatedBus::Grow(uint8_t adapter) {
    if (m_adapterCount <= adapter) m_adapterCount = uint8_t(adapter + 1);
}

CEmulatedSampler& CEmulatedBus::AddSampler(uint8_t adapter, uint8_t target, const SamplerConfig& config,
                                           uint8_t lun, uint8_t path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Grow(adapter);
    m_devices.push_back(std::make_unique<CEmulatedSampler>(adapter, path, target, lun, config));
    // The vector holds pointers, so this reference stays valid when later devices make it
    // reallocate.
    return static_cast<CEmulatedSampler&>(*m_devices.back());
}

CEmulatedDisk& CEmulatedBus::AddDisk(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Grow(adapter);
    m_devices.push_back(std::make_unique<CEmulatedDisk>(adapter, path, target, lun));
    return static_cast<CEmulatedDisk&>(*m_devices.back());
}

void CEmulatedBus::SetAdapterCount(uint8_t n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n > m_adapterCount) m_adapterCount = n;
}

uint8_t CEmulatedBus::AdapterCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_adapterCount;
}

// The caller holds m_mutex. The path is ignored, and the device added first wins if two share an
// address.
CEmulatedDevice* CEmulatedBus::FindLocked(uint8_t adapter, uint8_t target, uint8_t lun) const {
    for (const auto& device : m_devices) {
        if (device->Adapter() == adapter && device->Target() == target && device->Lun() == lun)
            return device.get();
    }
    return nullptr;
}

// The lock ends with the call, so what the caller does with the device is not guarded by it.
CEmulatedDevice* CEmulatedBus::FindDevice(uint8_t adapter, uint8_t target, uint8_t lun) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindLocked(adapter, target, lun);
}

CEmulatedSampler* CEmulatedBus::FindSampler(uint8_t adapter, uint8_t target, uint8_t lun) const {
    // Gives nullptr both for an empty address and for a device of another kind, as dynamic_cast
    // passes a null through.
    return dynamic_cast<CEmulatedSampler*>(FindDevice(adapter, target, lun));
}

// First in the order of adding, which need not be the lowest address.
CEmulatedSampler* CEmulatedBus::FirstSampler() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& device : m_devices) {
        if (auto* sampler = dynamic_cast<CEmulatedSampler*>(device.get())) return sampler;
    }
    return nullptr;
}

std::vector<CEmulatedSampler*> CEmulatedBus::Samplers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<CEmulatedSampler*> samplers;
    for (const auto& device : m_devices)
        if (auto* sampler = dynamic_cast<CEmulatedSampler*>(device.get())) samplers.push_back(sampler);
    return samplers;
}

std::vector<CEmulatedDisk*> CEmulatedBus::Disks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<CEmulatedDisk*> disks;
    for (const auto& device : m_devices) {
        if (auto* disk = dynamic_cast<CEmulatedDisk*>(device.get())) disks.push_back(disk);
    }
    return disks;
}

std::vector<EmulatedSample> CEmulatedBus::ReceivedSamples() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<EmulatedSample> all;
    for (const auto& device : m_devices) {
        if (auto* sampler = dynamic_cast<CEmulatedSampler*>(device.get())) {
            auto received = sampler->ReceivedSamples();
            all.insert(all.end(), received.begin(), received.end());
        }
    }
    return all;
}

bool CEmulatedBus::WriteDump(const std::string& dir, std::string& error) const {
    // ReceivedSamples returns a copy and releases the mutex, so the bus stays usable while the
    // files are written.
    return WriteSampleDump(ReceivedSamples(), dir, error);
}

bool CEmulatedBus::OpenAdapter(uint8_t adapter) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return adapter < m_adapterCount;
}

bool CEmulatedBus::ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // False means there is no such adapter; an adapter without devices returns true and adds
    // nothing.
    if (adapter >= m_adapterCount) return false;
    // A real scan reports a bus in address order, whatever order the description names them in.
    std::vector<ScsiDeviceInfo> found;
    for (const auto& device : m_devices) {
        // A vanished device is missing from the list, yet Execute still finds it and passes the
        // command to it.
        if (device->Adapter() == adapter && !device->Vanished()) found.push_back(device->Info());
    }
    // Sorted apart from out, so entries the caller already had there keep their places.
    std::stable_sort(found.begin(), found.end(), [](const ScsiDeviceInfo& a, const ScsiDeviceInfo& b) {
        return std::tie(a.path, a.target, a.lun) < std::tie(b.path, b.target, b.lun);
    });
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

ScsiCommandResult CEmulatedBus::Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) {
    // One command at a time on the whole bus, as on a real one.
    std::lock_guard<std::mutex> lock(m_mutex);
    // FindDevice would lock the mutex a second time, which std::mutex does not allow on one
    // thread.
    CEmulatedDevice* target = FindLocked(device.adapter, device.target, device.lun);
    if (target == nullptr) {
        ScsiCommandResult result;
        result.osError = 6; // ENXIO
        result.errorText = "no emulated device at " + std::to_string(device.adapter) + ":" +
                           std::to_string(device.target) + ":" + std::to_string(device.lun);
        return result;
    }
    // Runs with the mutex held, so a device must not call the bus's locking methods from here, and
    // a slow command holds up the others.
    return target->Execute(command);
}

std::unique_ptr<IScsiDeviceLock> CEmulatedBus::LockDevice(const ScsiDeviceInfo& device, std::string& error) {
    // Leaves no old text behind when the lock is granted.
    error.clear();
    CEmulatedSampler* sampler = FindSampler(device.adapter, device.target, device.lun);
    if (sampler != nullptr && sampler->Config().inUse) {
        error = device.node +
                " is in use by another program (another Kestrova or kestrova-cli): wait until it "
                "is done, or close it, then try again";
        return nullptr;
    }
    // Nothing is noted on the bus, so a second request for the same device succeeds too, as does
    // one for an address without a device.
    return std::make_unique<CNoScsiDeviceLock>();
}
