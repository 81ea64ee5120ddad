#pragma once

#include <map>
#include <string>
#include <vector>

#include "scsi/IScsiDriver.h"

// SCSI generic devices of Linux: each /sys/class/scsi_generic/sgN is one device, each SCSI host one
// adapter numbered by the kernel's host number (as lsscsi shows it, gaps included); commands run through
// SG_IO on /dev/sgN.
class CLinuxSgDriver : public IScsiDriver {
  public:
    explicit CLinuxSgDriver(std::string sysRoot = "/sys", std::string devRoot = "/dev");
    ~CLinuxSgDriver() override;
    CLinuxSgDriver(const CLinuxSgDriver&) = delete;
    CLinuxSgDriver& operator=(const CLinuxSgDriver&) = delete;

    bool OpenAdapter(uint8_t adapter) override;
    bool HasAdapterAbove(uint8_t adapter) const override;
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override;
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override;
    // flock on the node, through a descriptor of its own (a rescan closes the command descriptors).
    std::unique_ptr<IScsiDeviceLock> LockDevice(const ScsiDeviceInfo& device, std::string& error) override;

    // Why the last sysfs walk found no device, e.g. "/sys/class/scsi_generic does not exist ...".
    std::string DiscoveryError() const override { return m_discoveryError; }

  private:
    struct Node {
        std::string name; // "sg3"
        int host = 0;
        int channel = 0;
        int target = 0;
        int lun = 0;
        ScsiDeviceInfo info;
    };

    void Discover();
    // The adapters and the sg nodes, from the one sysfs walk.
    void DiscoverNodes();
    bool OpenNode(Node& node);
    int DescriptorFor(const ScsiDeviceInfo& device, std::string& error);

    std::string m_sysRoot;
    std::string m_devRoot;
    bool m_discovered = false;
    std::string m_discoveryError;
    std::vector<int> m_hosts;                 // ascending kernel host numbers
    std::vector<Node> m_nodes;                // by host, channel, target, lun
    std::map<std::string, int> m_descriptors; // node path -> open descriptor
};
