#pragma once

#include <functional>

#include "base/OperationProgress.h"
#include "conversation/SamplerResult.h"

// Called between exchanges on the thread that runs the operation.
using MemoryProgress = std::function<void(const OperationProgress&)>;
