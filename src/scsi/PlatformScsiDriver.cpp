/*
 * Picks the pass-through backend at compile time: SCSI generic on Linux, the adapterless null
 * driver elsewhere.
 */
#include "scsi/PlatformScsiDriver.h"

#include "scsi/NullScsiDriver.h"
#if defined(__linux__)
#include "scsi/LinuxSgDriver.h"
#endif

std::shared_ptr<IScsiDriver> CreatePlatformScsiDriver() {
#if defined(__linux__)
    return std::make_shared<CLinuxSgDriver>();
#else
    return std::make_shared<CNullScsiDriver>();
#endif
}
