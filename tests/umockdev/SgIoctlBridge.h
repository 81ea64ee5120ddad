#pragma once

#include <umockdev.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scsi/IScsiDriver.h"

// Answers the SG ioctls of faked /dev/sgN nodes from a bus behind IScsiDriver (a test bus or the
// emulated one), so the real backend's SG_IO calls reach a device that checks what it gets.
class SgIoctlBridge {
  public:
    SgIoctlBridge(UMockdevTestbed* testbed, std::shared_ptr<IScsiDriver> bus);
    ~SgIoctlBridge();
    SgIoctlBridge(const SgIoctlBridge&) = delete;
    SgIoctlBridge& operator=(const SgIoctlBridge&) = delete;

    // Sends the SG ioctls on devnode ("/dev/sg1") to the bus device `device`.
    bool Attach(const std::string& devnode, const ScsiDeviceInfo& device, std::string& error);

    struct Seen {
        std::string devnode;
        int interfaceId = 0;
        ScsiDirection direction = ScsiDirection::None;
        unsigned timeoutMs = 0;
        unsigned dataLen = 0;
        std::vector<uint8_t> cdb;
    };
    std::vector<Seen> SgIoCalls() const;
    int VersionCalls() const;

  private:
    static gboolean OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    gboolean Handle(UMockdevIoctlClient* client);
    void AnswerSgIo(UMockdevIoctlClient* client, const ScsiDeviceInfo& device);

    UMockdevTestbed* m_testbed;
    std::shared_ptr<IScsiDriver> m_bus;
    UMockdevIoctlBase* m_handler;
    std::map<std::string, ScsiDeviceInfo> m_devices;
    mutable std::mutex m_mutex; // the handler runs on umockdev's thread
    std::vector<Seen> m_seen;
    int m_versionCalls = 0;
};
