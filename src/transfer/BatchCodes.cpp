/*
 * Maps each batch error to a fixed word that programs can compare, apart from the wording shown to
 * users. The results are string literals, so callers may keep the pointer and must not free it.
 */
#include "transfer/BatchCodes.h"

const char* BatchErrorName(BatchError error) {
    switch (error) {
    case BatchError::None:
        return "";
    case BatchError::NoSampler:
        return "no-sampler";
    case BatchError::NothingToSend:
        return "nothing-to-send";
    case BatchError::InvalidEntries:
        return "invalid-entries";
    case BatchError::RootKey:
        return "root-key";
    case BatchError::StartNumber:
        return "start-number";
    case BatchError::SamplerInUse:
        return "sampler-in-use";
    case BatchError::Scsi:
        return "scsi";
    case BatchError::WaitGaveUp:
        return "wait-gave-up";
    case BatchError::Unexpected:
        return "unexpected-reply";
    case BatchError::Rejected:
        return "rejected";
    case BatchError::BadReply:
        return "bad-reply";
    case BatchError::EndedEarly:
        return "ended-early";
    case BatchError::FileMissing:
        return "file-missing";
    case BatchError::FileChanged:
        return "file-changed";
    case BatchError::FileShrank:
        return "file-shrank";
    }
    // Reached only by a value outside the enumerators, which then reads like None. Without a
    // default case, compilers that check enum switches can warn when a new error has no name here.
    return "";
}
