#include "scsi/LinuxSysfsScsi.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include <dirent.h>
#include <unistd.h>

#include "scsi/SysfsAttribute.h"

namespace {

std::string Join(const std::string& dir, const std::string& name) {
    std::string path = dir;
    path.append("/").append(name);
    return path;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (struct dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// "0:0:5:0", alone or as the last component of a device link.
bool ParseHctl(const std::string& text, SysfsScsiDevice& device) {
    const std::string last = text.substr(text.find_last_of('/') + 1);
    char tail = 0;
    return std::sscanf(last.c_str(), "%d:%d:%d:%d%c", &device.host, &device.channel, &device.target,
                       &device.lun, &tail) == 4 &&
           device.host >= 0 && device.channel >= 0 && device.target >= 0 && device.lun >= 0;
}

bool IsSgName(const std::string& name) {
    return name.size() > 2 && name.compare(0, 2, "sg") == 0 &&
           name.find_first_not_of("0123456789", 2) == std::string::npos;
}

// type, vendor and model of the device whose sysfs folder is dir.
void ReadAttributes(const std::string& dir, SysfsScsiDevice& device) {
    const std::string type = ReadSysfsAttribute(dir + "/type");
    char tail = 0;
    if (std::sscanf(type.c_str(), "%d%c", &device.type, &tail) != 1) device.type = -1;
    device.vendor = ReadSysfsAttribute(dir + "/vendor");
    device.model = ReadSysfsAttribute(dir + "/model");
}

auto Address(const SysfsScsiDevice& d) {
    return std::tie(d.host, d.channel, d.target, d.lun);
}

} // namespace

SysfsScsiTree ReadSysfsScsiTree(const std::string& sysRoot) {
    SysfsScsiTree tree;
    const std::string hostDir = sysRoot + "/class/scsi_host";
    for (const std::string& name : Entries(hostDir)) {
        SysfsScsiHost host;
        char tail = 0;
        if (std::sscanf(name.c_str(), "host%d%c", &host.host, &tail) != 1 || host.host < 0) continue;
        const std::string dir = Join(hostDir, name);
        host.driver = ReadSysfsAttribute(dir + "/proc_name");
        char real[PATH_MAX];
        if (realpath(dir.c_str(), real) != nullptr)
            host.usb = std::string(real).find("/usb") != std::string::npos;
        tree.hosts.push_back(std::move(host));
    }
    std::sort(tree.hosts.begin(), tree.hosts.end(),
              [](const SysfsScsiHost& a, const SysfsScsiHost& b) { return a.host < b.host; });

    const std::string classDir = sysRoot + "/class/scsi_generic";
    DIR* probe = opendir(classDir.c_str());
    tree.sgClass = probe != nullptr;
    if (probe != nullptr) closedir(probe);
    for (const std::string& name : Entries(classDir)) {
        if (!IsSgName(name)) continue;
        const std::string base = Join(classDir, name);
        char link[PATH_MAX];
        const ssize_t length = readlink((base + "/device").c_str(), link, sizeof link - 1);
        if (length <= 0) continue;
        link[length] = '\0';
        SysfsScsiDevice device;
        if (!ParseHctl(link, device)) continue;
        ReadAttributes(base + "/device", device);
        device.sgName = name;
        tree.devices.push_back(std::move(device));
    }
    // Devices without an sg node (the driver not loaded, or a node not made yet) are there all the same.
    const std::string busDir = sysRoot + "/bus/scsi/devices";
    for (const std::string& name : Entries(busDir)) {
        SysfsScsiDevice device;
        if (!ParseHctl(name, device)) continue;
        const bool known =
            std::any_of(tree.devices.begin(), tree.devices.end(),
                        [&](const SysfsScsiDevice& d) { return Address(d) == Address(device); });
        if (known) continue;
        ReadAttributes(Join(busDir, name), device);
        tree.devices.push_back(std::move(device));
    }
    std::sort(tree.devices.begin(), tree.devices.end(),
              [](const SysfsScsiDevice& a, const SysfsScsiDevice& b) { return Address(a) < Address(b); });
    return tree;
}
