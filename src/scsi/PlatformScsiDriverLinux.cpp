/*
 * Supplies the Linux backend with its default roots, /sys and /dev.
 */
#include "scsi/LinuxSgDriver.h"
#include "scsi/PlatformScsiDriver.h"

std::shared_ptr<IScsiDriver> CreatePlatformScsiDriver() {
    return std::make_shared<CLinuxSgDriver>();
}
