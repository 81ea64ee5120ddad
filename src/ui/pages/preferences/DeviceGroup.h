#pragma once

// What the Preferences page's device group is on this platform. On Windows it opens the Device Manager
// and shows its hints for Windows XP and Vista; elsewhere it lists the SCSI generic nodes and opens the
// device listing that a search with Ctrl held writes.
struct DeviceGroupPlatform {
    const char* title;
    bool listsNodes;
    // Opened on a click instead of the listing; null where there is none.
    const char* managerUrl;
};

const DeviceGroupPlatform& ThisDeviceGroup();
