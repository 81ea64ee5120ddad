/*
 * Supplies the device group that opens a manager and lists no nodes.
 */
#include "ui/pages/preferences/DeviceGroup.h"

const DeviceGroupPlatform& ThisDeviceGroup() {
    static const DeviceGroupPlatform group{"Device Manager - Click on Image to Open", false, "devmgmt.msc"};
    return group;
}
