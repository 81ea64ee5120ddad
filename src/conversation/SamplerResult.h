#pragma once

#include <cstdint>
#include <string>

// The one table of results of everything that talks to the sampler (the batch and the memory operations):
// each reply or transport error falls into one category, and each category has one advice. The message
// says what happened; the desktop program and the CLI put the advice into their own words.

// How an operation ended.
enum class SamplerOutcome {
    Completed, // everything asked for was done
    Cancelled, // Cancel was honoured between two exchanges
    Failed,    // the sampler, the bus or a file stopped it, or part of it could not be done
    Refused,   // nothing was sent: no identified sampler, or arguments no sampler can take
};

// What went wrong, for code to decide on (the message is for people and may name files and samples).
enum class SamplerError {
    None,
    // Before anything was sent.
    NoSampler,    // no sampler identified at the current address
    SamplerInUse, // another program holds the sampler
    // The conversation.
    Scsi,       // a SCSI command failed: the sampler may be gone
    WaitGaveUp, // the sampler kept answering Wait past the limit
    Unexpected, // a reply of another kind than the step asks for
    BadReply,   // a reply that cannot be read, or that contradicts the request
    EndedEarly, // End of Procedure before all the data went or came
    NotKnown,   // a request went out but its answer did not come: the sampler may have done it
    // Message Reject, by the sampler's reason.
    BulkProtect,       // 0002/0002 to a request that writes: the sampler's bulk protection is on
    NoMemory,          // 0020/0004, 0020/0005
    UnsupportedFormat, // 0020/0006, 0020/0007, or 0002/0000 to a Sample Header
    LoopType,          // a Sample Header with a loop type other than forward refused as not supported
    LoopPoints,        // a Sample Header refused while its loop does not fit the sample
    WrongNumber,       // 0020/0000, 0020/0002, 0022/0001
    Busy,              // 0005/0000
    Rejected,          // any other reason
    // The batch's list and files.
    NothingToSend,  // the list is empty
    InvalidEntries, // the list holds entries the sampler cannot take
    RootKey,        // an entry's root key is no MIDI key
    StartNumber,    // the batch's numbers would pass the highest sample number
    FileMissing,    // the file cannot be opened any more
    FileChanged,    // the file no longer holds what the list promised
    FileShrank,     // the file became shorter while its packets were read
    // The memory operations.
    NoEnd,         // the sampler's numbers never ended
    Partial,       // some numbers were done, the others not (one sentence each in the result's list)
    BadName,       // a name the sampler cannot take
    FolderMissing, // the folder for received files does not exist
    FileWrite,     // a received file could not be written (the disk, the folder)
};

// What the user can do about it.
enum class SamplerAdvice {
    None,
    TryAgain,     // check the sampler, then try again
    SearchAgain,  // search for the sampler again (it may be off, gone or another device)
    WaitForOther, // another program talks to the sampler: try when it is done
    BulkProtect,  // switch the sampler's bulk protection off
    FreeMemory,   // delete samples in the sampler to make room
    OtherFormat,  // the sampler cannot take this format (16 bits, mono or stereo)
    LoopType,     // the sampler cannot take this loop type (forward or none)
    MendLoop,     // mend the loop points in the file
    OtherNumber,  // choose a sample number the sampler has
    SamplerBusy,  // the sampler is busy with something else: try when it is done
    CheckFile,    // the file was moved or changed: give it again
    FixList,      // change the list (entries, root keys, start number) before sending
    AllowReplace, // files exist: allow replacing them
    ChooseFolder, // choose another folder (an existing, writable one)
};

// One row of the table.
struct SamplerErrorRow {
    SamplerError error;
    const char* name; // for scripts: "no-memory", "bulk-protect" ... ("" for None)
    SamplerAdvice advice;
};

const SamplerErrorRow& SamplerErrorInfo(SamplerError error);
inline const char* SamplerErrorName(SamplerError error) {
    return SamplerErrorInfo(error).name;
}
inline SamplerAdvice SamplerAdviceFor(SamplerError error) {
    return SamplerErrorInfo(error).advice;
}
// True for the categories of a Message Reject.
bool IsRefusal(SamplerError error);
// "try-again", "free-memory" ... for scripts ("" for None).
const char* SamplerAdviceName(SamplerAdvice advice);

// What a request does, for reading a refusal: "not appropriate now" to a request that writes is how a
// protected sampler refuses, and "not supported" to a Sample Header is about the sample it describes.
enum class SamplerRequest { Reads, Writes, SampleHeader, InProcedure };

// The category of a Message Reject with this code and sub-code.
SamplerError RefusalCategory(uint16_t rejection, uint16_t subCode, SamplerRequest request);

struct SamplerResult {
    SamplerOutcome outcome = SamplerOutcome::Completed;
    SamplerError error = SamplerError::None;
    SamplerAdvice advice = SamplerAdvice::None;
    std::string message;                      // what happened, without advice; empty when completed
    uint32_t code = 0;                        // the reply code that stopped it, when one did
    uint16_t rejection = 0, rejectionSub = 0; // of a Message Reject

    bool Completed() const { return outcome == SamplerOutcome::Completed; }
    // Failed (Refused for NoSampler, SamplerInUse, BadName) with the category's advice.
    void Fail(SamplerError why, std::string text, uint32_t replyCode = 0);
};
