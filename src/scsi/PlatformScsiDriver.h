#pragma once

#include <memory>

#include "scsi/IScsiDriver.h"

// The pass-through backend of this platform (SCSI generic on Linux), or one without adapters.
std::shared_ptr<IScsiDriver> CreatePlatformScsiDriver();
