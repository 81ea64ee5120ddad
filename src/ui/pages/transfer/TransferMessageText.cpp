/*
 * Builds the text shown for a batch by appending advice to the message's own text, which stays
 * unchanged. The advice picks the group of endings and the error picks the wording within it. Each
 * ending brings its own joint (a line break, a colon or a space), since nothing is put between the
 * two parts.
 */
#include "ui/pages/transfer/TransferMessageText.h"

namespace {

// The page's advice as it follows each text: some texts end in a sentence, some in a clause.
const char* AdviceText(BatchError error, BatchAdvice advice) {
    switch (advice) {
    case BatchAdvice::None:
        return "";
    case BatchAdvice::TryAgain:
        if (error == BatchError::WaitGaveUp) return "\nPlease check the sampler, then try again !";
        if (error == BatchError::EndedEarly) return ": please try again or check Preferences !";
        return " \nPlease try again or check Preferences !";
    case BatchAdvice::SearchAgain:
        if (error == BatchError::NoSampler) return "\nPlease search for the sampler in Preferences !";
        return "\nPlease check that the sampler is on and connected, then search for it again in Preferences "
               "!";
    case BatchAdvice::WaitForOther:
        return "\nPlease transfer again when it is done !";
    case BatchAdvice::CheckFile:
        if (error == BatchError::FileMissing) return " Please add it again !";
        if (error == BatchError::FileShrank) return ": erase it and add it again !";
        return "\nPlease erase it and add it again !";
    case BatchAdvice::FixList:
        switch (error) {
        case BatchError::NothingToSend:
            return "\nPlease add WAV files first !";
        case BatchError::InvalidEntries:
            return "\nPlease erase them first !";
        case BatchError::RootKey:
            return "\nPlease set its root key, then transfer again !";
        case BatchError::StartNumber:
            return "\nPlease start at a lower number !";
        // Other errors get no ending here, so their message stands alone.
        default:
            return "";
        }
    }
    // Reached when advice equals none of the cases; without it the function would end with no
    // return value.
    return "";
}

} // namespace

std::string TransferMessageText(const TransferMessage& message) {
    return message.text + AdviceText(message.error, message.advice);
}
