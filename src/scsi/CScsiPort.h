#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scsi/CProgressCallback.h"
#include "scsi/IScsiDriver.h"
#include "scsi/ScsiRequestBlock.h"

// One device found by the scan.
struct ScsiDeviceRecord {
    ScsiDeviceInfo info; // adapter, target, lun, peripheral byte, node
};

// Address word: least significant byte first adapter, path id, target id, LUN.
inline constexpr uint32_t MakeScsiAddress(uint8_t adapter, uint8_t path, uint8_t target, uint8_t lun) {
    return uint32_t(adapter) | (uint32_t(path) << 8) | (uint32_t(target) << 16) | (uint32_t(lun) << 24);
}
inline constexpr uint8_t ScsiAddressAdapter(uint32_t address) {
    return uint8_t(address);
}
inline constexpr uint8_t ScsiAddressPath(uint32_t address) {
    return uint8_t(address >> 8);
}
inline constexpr uint8_t ScsiAddressTarget(uint32_t address) {
    return uint8_t(address >> 16);
}
inline constexpr uint8_t ScsiAddressLun(uint32_t address) {
    return uint8_t(address >> 24);
}

// The current address after a search or verification that identified no sampler: adapter 0xFF is never
// below the adapter count (the scan stops before it), so every request to it ends with SS_INVALID_HA
// and no SMDI message can reach a device that was not identified. The caller's address word gets
// kScsiNoDeviceAddress in that case.
inline constexpr uint8_t kScsiNoDeviceHa = 0xFF;
inline constexpr uint32_t kScsiNoDeviceAddress = 0xFFFFFFFFu;

// The device locks of a search, a verification or a batch, released together.
struct ScsiPortLocks {
    std::vector<std::shared_ptr<IScsiDeviceLock>> held;
};

// The only road to the SCSI bus: scan, current address, request execution,
// inquiry and sampler identification, and the SMDI messages (defined in src/smdi).
class CScsiPort {
  public:
    explicit CScsiPort(std::shared_ptr<IScsiDriver> driver);
    virtual ~CScsiPort();
    CScsiPort(const CScsiPort&) = delete;
    CScsiPort& operator=(const CScsiPort&) = delete;

    // Request layer.
    int Rescan(int unused);
    int ScanBus(int unused);
    int ExecuteRequest(ScsiRequestBlock& srb);

    // Inquiry and identification.
    // With revision (5 bytes): the standard 36 bytes are asked for, and the product revision is kept too
    // (the search asks for the 32 bytes it always has).
    void Inquiry(char product[20], char vendor[12], uint8_t& deviceType, char* revision = nullptr);
    uint8_t VerifyDevice(const char* product, const char* vendor, uint8_t model,
                         const CProgressCallback& range, const CProgressCallback& step);
    // listingPath: where "DeviceNames.txt" is written when listing (the caller opens it).
    uint8_t FindSampler(const char* const* products, const char* const* vendors, uint8_t count,
                        uint32_t& address, const CProgressCallback& range, const CProgressCallback& step,
                        bool listing);
    std::string m_strListingPath = "DeviceNames.txt";
    // Empty when the last listing was written; else why it could not be (the search goes on without it).
    std::string m_strListingError;

    // Wait replies: ReceiveMessage (smdi/SmdiPort.h) sleeps through m_waitSleep between receives (empty: a
    // real sleep), gives up after m_maxWaits of them with SMDI_WAIT_TIMEOUT, and returns SMDI_CANCELLED once
    // m_cancelWait says so.
    std::function<void(uint32_t milliseconds)> m_waitSleep;
    std::function<bool()> m_cancelWait;
    uint32_t m_maxWaits = 30;

    // The outcome of the last request, for error texts (status, sense, the driver's sentence).
    const ScsiRequestBlock& LastRequest() const { return m_lastRequest; }
    // Empty after a request that completed with SS_COMP.
    const std::string& LastErrorText() const { return m_lastErrorText; }
    // For the layers above that find a fault in what a request carried (an SMDI reply that is none).
    void SetLastErrorText(std::string text) { m_lastErrorText = std::move(text); }
    // True when the current address is the no-device sentinel.
    bool HasNoCurrentDevice() const { return m_haId == kScsiNoDeviceHa; }

    const std::vector<ScsiDeviceRecord>& Devices() const { return m_devices; }
    IScsiDriver& Driver() { return *m_driver; }
    const IScsiDriver& Driver() const { return *m_driver; }

    uint8_t m_haId = 0;
    uint8_t m_target = 0;
    uint8_t m_lun = 0;
    uint32_t m_timeout = 10;
    uint8_t m_adapterCount = 0;
    std::list<uint32_t> m_addresses; // newest device first

    // Points the current address at no device (see kScsiNoDeviceHa).
    void ForgetCurrentAddress();

    // Every device of the last scan (a search questions them all), or the one at an address, for this
    // program alone until the result goes. Null, with a sentence in error, when another program holds one.
    // A device this port holds already is held once more, not locked again: an operation made of
    // several (a list, then the receive of what it found) keeps one lock from start to end.
    std::unique_ptr<ScsiPortLocks> LockDevices(std::string& error);
    std::unique_ptr<ScsiPortLocks> LockDevice(uint8_t adapter, uint8_t target, uint8_t lun,
                                              std::string& error);

  private:
    std::shared_ptr<IScsiDeviceLock> HoldDevice(const ScsiDeviceRecord& record, std::string& error);

    std::map<uint32_t, std::weak_ptr<IScsiDeviceLock>> m_held; // by adapter, target and LUN
    const ScsiDeviceRecord* FindRecord(uint8_t adapter, uint8_t target, uint8_t lun) const;
    void ExecuteCommand(const ScsiDeviceRecord& record, ScsiRequestBlock& srb);

    std::shared_ptr<IScsiDriver> m_driver;
    std::vector<ScsiDeviceRecord> m_devices; // discovery order
    ScsiRequestBlock m_lastRequest;
    std::string m_lastErrorText;
};
