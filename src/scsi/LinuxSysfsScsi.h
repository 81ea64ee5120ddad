#pragma once

#include <string>
#include <vector>

// The one walk of the Linux SCSI tree in sysfs, for the scan and the search (through the sg driver) and
// for doctor's setup check. sysRoot is "/sys", or a small fake tree in tests.

struct SysfsScsiHost {
    int host = 0;
    std::string driver; // proc_name: "sym53c8xx", "usb-storage", ...
    bool usb = false;   // the adapter hangs below a USB device
};

struct SysfsScsiDevice {
    int host = 0, channel = 0, target = 0, lun = 0;
    int type = -1; // peripheral device type, -1 when unknown
    std::string vendor;
    std::string model;
    std::string sgName; // "sg3"; empty when the device has no SCSI generic node
};

struct SysfsScsiTree {
    std::vector<SysfsScsiHost> hosts;     // by host number
    std::vector<SysfsScsiDevice> devices; // by address
    bool sgClass = false;                 // class/scsi_generic exists: the sg driver is there
};

// class/scsi_host for the adapters; class/scsi_generic for the devices with an sg node, and
// bus/scsi/devices for those without one.
SysfsScsiTree ReadSysfsScsiTree(const std::string& sysRoot);
