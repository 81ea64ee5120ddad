#pragma once

#include <memory>

#include "scsi/IScsiDriver.h"

// The pass-through backend of this platform (SCSI generic on Linux, SPTI on Windows), or one without
// adapters; one file per platform defines it.
std::shared_ptr<IScsiDriver> CreatePlatformScsiDriver();
