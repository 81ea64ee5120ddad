/*
 * Supplies the Windows backend with its constructor's default arguments.
 */
#include "scsi/PlatformScsiDriver.h"
#include "scsi/WindowsScsiDriver.h"

std::shared_ptr<IScsiDriver> CreatePlatformScsiDriver() {
    return std::make_shared<CWindowsScsiDriver>();
}
