/*
 * Simulates SCSI hardware for detection tests: devices registered with Add are listed per adapter,
 * and Execute answers an INQUIRY from the same list. The port holder below builds a CScsiPort over
 * a driver and rescans it at once, so devices have to be added before CreateScsiPort for that scan
 * to meet them. Counters on both classes let a test tell how often the bus was asked and how often
 * a port was built.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "detect/IScsiPortHolder.h"
#include "scsi/CScsiPort.h"
#include "scsi/IScsiDriver.h"

// A bus whose devices answer INQUIRY with a product text; counts the INQUIRYs and refuses anything else.
class InquiryBus : public IScsiDriver {
  public:
    struct Device {
        uint8_t adapter, path, target, lun;
        std::string product;
        uint8_t peripheral;
    };
    std::vector<Device> devices;
    int adapterCount = 1;
    int inquiries = 0;
    int otherCommands = 0;

    void Add(uint8_t adapter, uint8_t path, uint8_t target, uint8_t lun, const std::string& product,
             uint8_t peripheral = 0x03) {
        devices.push_back(Device{adapter, path, target, lun, product, peripheral});
        // Grows but never shrinks: a device on adapter 2 makes the count 3, so adapters 0 and 1
        // open too, even with no devices.
        adapterCount = std::max<int>(adapterCount, adapter + 1);
    }

    bool OpenAdapter(uint8_t adapter) override { return adapter < adapterCount; }
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override {
        for (const auto& d : devices) {
            if (d.adapter != adapter) continue;
            ScsiDeviceInfo info;
            info.adapter = d.adapter;
            info.path = d.path;
            info.target = d.target;
            info.lun = d.lun;
            info.peripheral = d.peripheral;
            info.node = "inq" + std::to_string(d.adapter) + ":" + std::to_string(d.target) + ":" +
                        std::to_string(d.lun);
            out.push_back(info);
        }
        return true;
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override {
        ScsiCommandResult result;
        // Set before the check, so a command that is not answered also returns with transportOk;
        // otherCommands tells the two apart.
        result.transportOk = true;
        if (command.cdb[0] != 0x12 || command.direction != ScsiDirection::In || command.data == nullptr) {
            ++otherCommands;
            return result;
        }
        ++inquiries;
        for (const auto& d : devices) {
            // Path takes no part in the match: of two devices differing in path alone, the one
            // added last leaves its reply in the buffer.
            if (d.adapter != device.adapter || d.target != device.target || d.lun != device.lun) continue;
            uint8_t reply[36] = {};
            reply[0] = d.peripheral;
            // INQUIRY text fields are padded with spaces, not zeros. The product field is 16
            // bytes, so a longer text is cut.
            std::memset(reply + 8, ' ', 28);
            std::memcpy(reply + 8, "YAMAHA", 6);
            std::memcpy(reply + 16, d.product.data(), std::min<size_t>(16, d.product.size()));
            std::memcpy(command.data, reply, std::min<size_t>(sizeof reply, command.dataLen));
        }
        return result;
    }
};

// The application's port holder over a test bus: every CreateScsiPort scans again.
class TestPortHolder : public IScsiPortHolder {
  public:
    explicit TestPortHolder(std::shared_ptr<IScsiDriver> driver, std::string listingPath = {})
        : m_driver(std::move(driver)), m_listingPath(std::move(listingPath)) {}

    CScsiPort* CreateScsiPort() override {
        // Destroys the previous port, so pointers handed out earlier become invalid.
        m_port = std::make_unique<CScsiPort>(m_driver);
        if (!m_listingPath.empty()) m_port->m_strListingPath = m_listingPath;
        m_port->Rescan(0);
        ++created;
        return m_port.get();
    }
    CScsiPort* GetScsiPort() override { return m_port.get(); }

    int created = 0;

  private:
    std::shared_ptr<IScsiDriver> m_driver;
    std::string m_listingPath;
    std::unique_ptr<CScsiPort> m_port;
};
