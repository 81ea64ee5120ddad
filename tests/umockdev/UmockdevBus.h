#pragma once

#include <umockdev.h>

#include <memory>
#include <string>

#include "SgIoctlBridge.h"
#include "scsi/IScsiDriver.h"

// True when the preload library redirects /sys and /dev (umockdev-wrapper).
bool UnderUmockdev();

// A umockdev testbed holding SCSI hosts and their sg nodes as the kernel shows them in sysfs.
class UmockdevBus {
  public:
    UmockdevBus();
    ~UmockdevBus();
    UmockdevBus(const UmockdevBus&) = delete;
    UmockdevBus& operator=(const UmockdevBus&) = delete;

    // Adds the SCSI host /sys/class/scsi_host/host<host> (call before its devices).
    bool AddScsiHost(int host);
    // Adds /sys/class/scsi_generic/sg<n> with device link "host:channel:target:lun" and the scsi_device
    // attributes type, vendor and model, and the node /dev/sg<n>. Returns the node path.
    std::string AddSgDevice(int n, int host, int channel, int target, int lun, int type,
                            const std::string& vendor, const std::string& model);
    // The bus whose devices answer the SG ioctls (a test bus, or the emulated one).
    void UseBus(std::shared_ptr<IScsiDriver> bus);
    // SG ioctls on node go to `device` of that bus.
    bool Answer(const std::string& node, const ScsiDeviceInfo& device);
    // Path of the node's file inside the testbed (to change its permissions).
    std::string NodeFile(const std::string& node) const;

    UMockdevTestbed* Testbed() { return m_testbed; }
    SgIoctlBridge* Bridge() { return m_bridge.get(); }

  private:
    UMockdevTestbed* m_testbed;
    std::unique_ptr<SgIoctlBridge> m_bridge;
};
