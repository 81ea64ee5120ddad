/*
 * Supplies the device group that lists nodes and names no manager.
 */
#include "ui/pages/preferences/DeviceGroup.h"

const DeviceGroupPlatform& ThisDeviceGroup() {
    static const DeviceGroupPlatform group{"SCSI Generic Devices - Click to Open the Device Listing", true,
                                           nullptr};
    return group;
}
