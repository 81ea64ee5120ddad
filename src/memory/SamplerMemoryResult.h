#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/OperationProgress.h"

// How an operation on the sampler's memory ended.
enum class MemoryOutcome {
    Completed, // everything asked for was done
    Cancelled, // Cancel was honoured between two exchanges
    Failed,    // the sampler, the bus or a file stopped it, or part of it could not be done
    Refused,   // nothing was sent: no identified sampler, or arguments no sampler can take
};

struct MemoryResult {
    MemoryOutcome outcome = MemoryOutcome::Completed;
    std::string message;                      // what happened and what to do next; empty when completed
    uint32_t code = 0;                        // the reply code that stopped it, when one did
    uint16_t rejection = 0, rejectionSub = 0; // of a Message Reject

    bool Completed() const { return outcome == MemoryOutcome::Completed; }
};

// Called between exchanges on the thread that runs the operation.
using MemoryProgress = std::function<void(const OperationProgress&)>;

// "completed", "cancelled", "failed" or "refused" (for JSON).
const char* MemoryOutcomeName(MemoryOutcome outcome);
