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

// What went wrong, for code to decide on (the message is for people and may name files and samples).
enum class MemoryError {
    None,
    NoSampler,     // no sampler identified at the current address: nothing was sent
    SamplerInUse,  // another program holds the sampler
    Scsi,          // a SCSI command failed: the sampler may be gone
    WaitGaveUp,    // the sampler kept answering Wait
    Unexpected,    // a reply of another kind than the step asks for
    Rejected,      // Message Reject (rejection, rejectionSub)
    BadReply,      // a reply that cannot be read, or that contradicts the request
    EndedEarly,    // End of Procedure before all the data came
    NotKnown,      // a request went out but its answer did not come: the sampler may have done it
    NoEnd,         // the sampler's numbers never ended
    Partial,       // some numbers were done, the others not (one sentence each in the result's list)
    BadName,       // a name the sampler cannot take
    FolderMissing, // the folder for received files does not exist
    FileWrite,     // a received file could not be written (the disk, the folder)
};

// What the user can do about it; the CLI and the desktop program put it into their own words.
enum class MemoryAdvice {
    None,
    TryAgain,     // check the sampler, then try again
    SearchAgain,  // search for the sampler again (it may be off, gone or another device)
    BulkProtect,  // a write was refused: the sampler's bulk protection may be on
    AllowReplace, // files exist: allow replacing them
    ChooseFolder, // choose another folder (an existing, writable one)
    WaitForOther, // another program talks to the sampler: try when it is done
};

struct MemoryResult {
    MemoryOutcome outcome = MemoryOutcome::Completed;
    MemoryError error = MemoryError::None;
    MemoryAdvice advice = MemoryAdvice::None;
    std::string message;                      // what happened; empty when completed
    uint32_t code = 0;                        // the reply code that stopped it, when one did
    uint16_t rejection = 0, rejectionSub = 0; // of a Message Reject

    bool Completed() const { return outcome == MemoryOutcome::Completed; }
};

// A number left out while the others went on, for code: which one and why ("empty", "format", "exists",
// "not-written"); the sentence for people is beside it in the result's list.
struct MemorySkip {
    uint32_t number = 0;
    const char* code = "";
};

// Called between exchanges on the thread that runs the operation.
using MemoryProgress = std::function<void(const OperationProgress&)>;

// "completed", "cancelled", "failed" or "refused" (for JSON).
const char* MemoryOutcomeName(MemoryOutcome outcome);
// "scsi", "rejected", "file-write" ... (for JSON); "" for None.
const char* MemoryErrorName(MemoryError error);
