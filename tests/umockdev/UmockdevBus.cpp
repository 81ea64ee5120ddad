/*
 * Builds a fake sysfs tree and /dev nodes in a umockdev testbed from text records, then connects
 * those nodes to a SCSI bus implementation through SgIoctlBridge. Devices are added first, UseBus
 * creates the bridge, and Answer attaches a node to it. Failures are printed to stderr and
 * reported through the return value.
 */
#include "UmockdevBus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool UnderUmockdev() {
    // umockdev_in_mock_environment() wants a path in LD_PRELOAD; the wrapper gives just the name.
    const char* preload = std::getenv("LD_PRELOAD");
    // A substring match accepts both a bare library name and a full path; an unset variable counts
    // as not mocked.
    return preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr;
}

UmockdevBus::UmockdevBus() : m_testbed(umockdev_testbed_new()) {}

UmockdevBus::~UmockdevBus() {
    // The bridge was given the testbed pointer, and members are destroyed only after this body, so
    // it must be released by hand before the unref.
    m_bridge.reset();
    g_object_unref(m_testbed);
}

bool UmockdevBus::AddScsiHost(int host) {
    char base[96];
    std::snprintf(base, sizeof base, "/devices/pci0000:00/0000:00:10.0/host%d", host);
    // Two records separated by a blank line: the host device, then its scsi_host class child
    // beneath it.
    std::string record = std::string("P: ") + base +
                         "\nE: SUBSYSTEM=scsi\nE: DEVTYPE=scsi_host\n\nP: " + base + "/scsi_host/host" +
                         std::to_string(host) + "\nE: SUBSYSTEM=scsi_host\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
        std::fprintf(stderr, "umockdev: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
        return false;
    }
    return true;
}

std::string UmockdevBus::AddSgDevice(int n, int host, int channel, int target, int lun, int type,
                                     const std::string& vendor, const std::string& model) {
    char hctl[64];
    std::snprintf(hctl, sizeof hctl, "%d:%d:%d:%d", host, channel, target, lun);
    char base[160];
    // For host 0, channel 0, target 5, lun 0 the path ends in host0/target0:0:5/0:0:5:0.
    std::snprintf(base, sizeof base, "/devices/pci0000:00/0000:00:10.0/host%d/target%d:%d:%d/%s", host, host,
                  channel, target, hctl);
    char typeText[16];
    std::snprintf(typeText, sizeof typeText, "%d", type);
    std::string record = std::string("P: ") + base +
                         "\nE: SUBSYSTEM=scsi\nE: DEVTYPE=scsi_device\nA: type=" + typeText +
                         "\nA: vendor=" + vendor + "\nA: model=" + model + "\n\n";
    std::string sg = "sg" + std::to_string(n);
    // The link is relative to the sg directory: three levels up from 0:0:5:0/scsi_generic/sg1 is
    // target0:0:5, and adding 0:0:5:0 leads back to the SCSI device. Major 21 is the Linux SCSI
    // generic driver.
    record += std::string("P: ") + base + "/scsi_generic/" + sg + "\nN: " + sg +
              "\nE: SUBSYSTEM=scsi_generic\n" + "E: DEVNAME=/dev/" + sg +
              "\nE: MAJOR=21\nE: MINOR=" + std::to_string(n) + "\nL: device=../../../" + hctl + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
        std::fprintf(stderr, "umockdev: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
        // An empty path tells the caller that the node was not added.
        return {};
    }
    return "/dev/" + sg;
}

void UmockdevBus::UseBus(std::shared_ptr<IScsiDriver> bus) {
    // A second call destroys the earlier bridge, so pointers obtained from Bridge() before it are
    // no longer valid.
    m_bridge = std::make_unique<SgIoctlBridge>(m_testbed, std::move(bus));
}

bool UmockdevBus::Answer(const std::string& node, const ScsiDeviceInfo& device) {
    if (!m_bridge) return false;
    std::string error;
    if (!m_bridge->Attach(node, device, error)) {
        std::fprintf(stderr, "umockdev: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::string UmockdevBus::NodeFile(const std::string& node) const {
    // The returned string belongs to the caller, hence the copy before g_free.
    gchar* root = umockdev_testbed_get_root_dir(m_testbed);
    std::string path = std::string(root) + node;
    g_free(root);
    return path;
}
