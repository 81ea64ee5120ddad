#pragma once

#include <functional>

#include "base/OperationProgress.h"
#include "conversation/SamplerResult.h"

// A number left out while the others went on, for code: which one and why ("empty", "format", "exists",
// "not-written"); the sentence for people is beside it in the result's list.
struct MemorySkip {
    uint32_t number = 0;
    const char* code = "";
};

// Called between exchanges on the thread that runs the operation.
using MemoryProgress = std::function<void(const OperationProgress&)>;
