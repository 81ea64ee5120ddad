#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scsi/IScsiDriver.h"
#include "scsi/Win32Calls.h"

// Facts of the Windows SCSI pass-through interface that the tests check the requests against.
inline constexpr uint32_t kIoctlScsiGetInquiryData = 0x0004100C;
inline constexpr uint32_t kIoctlScsiPassThroughDirect = 0x0004D014;
inline constexpr uint32_t kInquiryDataBufferSize = 2048;
inline constexpr uint32_t kPassThroughSenseSize = 32;

// Parses the answer of IOCTL_SCSI_GET_INQUIRY_DATA (a SCSI_ADAPTER_BUS_INFO) into devices, buses in
// order and each bus's chain followed. Every offset is checked against the bytes returned: a driver
// that lies cannot make us read outside them, nor walk a chain forever. Returns false (with why) when
// something had to be skipped; the devices read so far are kept.
bool ParseAdapterBusInfo(const uint8_t* buffer, uint32_t size, std::vector<ScsiDeviceInfo>& out,
                         std::string& why);

// SCSI adapters of Windows: "\\.\SCSI<n>:" opened for read and write, devices from the adapter's
// inquiry data, every command through IOCTL_SCSI_PASS_THROUGH_DIRECT.
class CWindowsScsiDriver : public IScsiDriver {
  public:
    explicit CWindowsScsiDriver(std::shared_ptr<IWin32Calls> calls = CreateSystemWin32Calls());
    ~CWindowsScsiDriver() override;
    CWindowsScsiDriver(const CWindowsScsiDriver&) = delete;
    CWindowsScsiDriver& operator=(const CWindowsScsiDriver&) = delete;

    bool OpenAdapter(uint8_t adapter) override;
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override;
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override;
    std::string DiscoveryError() const override { return m_discoveryError; }

    // "\\.\SCSI3:"
    static std::string AdapterName(uint8_t adapter);

  private:
    std::string WindowsErrorText(uint32_t error);
    void CloseAll();

    std::shared_ptr<IWin32Calls> m_calls;
    std::map<uint8_t, Win32Handle> m_handles; // adapter -> its open handle
    std::string m_discoveryError;
};
