/*
 * Supplies the null backend, whose OpenAdapter refuses every adapter number.
 */
#include "scsi/PlatformScsiDriver.h"

#include "scsi/NullScsiDriver.h"

std::shared_ptr<IScsiDriver> CreatePlatformScsiDriver() {
    return std::make_shared<CNullScsiDriver>();
}
