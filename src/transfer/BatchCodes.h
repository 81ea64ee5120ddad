#pragma once

#include <string>

// What stopped a batch, for code to decide on (the text is for people and may name files and samples).
enum class BatchError {
    None,
    NoSampler,      // no sampler identified at the current address: nothing was sent
    NothingToSend,  // the list is empty
    InvalidEntries, // the list holds entries the sampler cannot take
    RootKey,        // an entry's root key is no MIDI key
    StartNumber,    // the batch's numbers would pass the highest sample number
    SamplerInUse,   // another program holds the sampler
    Scsi,           // a SCSI command failed: the sampler may be gone
    WaitGaveUp,     // the sampler kept answering Wait
    Unexpected,     // a reply of another kind than the step asks for
    Rejected,       // Message Reject (rejection, rejectionSub when the reply holds them)
    BadReply,       // a reply that contradicts the transfer (packet length, packet number)
    EndedEarly,     // End of Procedure before the last packet: the sampler holds part of the sample
    FileMissing,    // the file cannot be opened any more
    FileChanged,    // the file no longer holds what the list promised
    FileShrank,     // the file became shorter while its packets were read
};

// What the user can do about it; the CLI and the desktop program put it into their own words.
enum class BatchAdvice {
    None,
    TryAgain,     // check the sampler, then send again
    SearchAgain,  // search for the sampler (again): it may be off, gone or another device
    WaitForOther, // another program talks to the sampler: send when it is done
    CheckFile,    // the file was moved or changed: give it again
    FixList,      // change the list (entries, root keys, start number) before sending
};

// A text for the user, with what stopped the batch and what to do about it.
struct TransferMessage {
    std::string text; // what happened, without advice
    BatchError error = BatchError::None;
    BatchAdvice advice = BatchAdvice::None;
};

// "scsi", "rejected", "file-changed" ... (for JSON); "" for None.
const char* BatchErrorName(BatchError error);
