#include "ui/app/SamplerResultText.h"

std::string SamplerAdviceSentence(SamplerAdvice advice) {
    switch (advice) {
    case SamplerAdvice::None:
        return {};
    case SamplerAdvice::TryAgain:
        return "Please try again or check Preferences !";
    case SamplerAdvice::SearchAgain:
        return "Please check that the sampler is on and connected, then search for it again in Preferences !";
    case SamplerAdvice::WaitForOther:
        return "Please try again when the other program is done !";
    case SamplerAdvice::BulkProtect:
        return "Please make sure that Bulk protect Switch is Off !";
    case SamplerAdvice::FreeMemory:
        return "Not enough sample memory: please delete samples in the sampler, then try again !";
    case SamplerAdvice::OtherFormat:
        return "The sampler cannot take this format: please send 16-bit mono or stereo samples !";
    case SamplerAdvice::LoopType:
        return "The sampler cannot take this loop type: please loop the sample forward or not at all !";
    case SamplerAdvice::MendLoop:
        return "Please mend the loop points in the file, then try again !";
    case SamplerAdvice::OtherNumber:
        return "Please choose a sample number that the sampler has !";
    case SamplerAdvice::SamplerBusy:
        return "The sampler is busy: please try again when it is done !";
    case SamplerAdvice::CheckFile:
        return "Please erase it and add it again !";
    case SamplerAdvice::FixList:
        return "Please change the list, then transfer again !";
    case SamplerAdvice::AllowReplace:
        return "Please allow replacing files, or choose another folder !";
    case SamplerAdvice::ChooseFolder:
        return "Please choose a folder you can write to !";
    }
    return {};
}

namespace {

// The page's advice as it follows each text: some texts end in a sentence, some in a clause.
std::string TransferAdvice(SamplerError error, SamplerAdvice advice) {
    switch (advice) {
    case SamplerAdvice::None:
        return "";
    case SamplerAdvice::TryAgain:
        if (error == SamplerError::WaitGaveUp) return "\nPlease check the sampler, then try again !";
        if (error == SamplerError::EndedEarly) return ": please try again or check Preferences !";
        return " \nPlease try again or check Preferences !";
    case SamplerAdvice::SearchAgain:
        if (error == SamplerError::NoSampler) return "\nPlease search for the sampler in Preferences !";
        return "\n" + SamplerAdviceSentence(advice);
    case SamplerAdvice::WaitForOther:
        return "\nPlease transfer again when it is done !";
    case SamplerAdvice::CheckFile:
        if (error == SamplerError::FileMissing) return " Please add it again !";
        if (error == SamplerError::FileShrank) return ": erase it and add it again !";
        return "\n" + SamplerAdviceSentence(advice);
    case SamplerAdvice::FixList:
        switch (error) {
        case SamplerError::NothingToSend:
            return "\nPlease add WAV files first !";
        case SamplerError::InvalidEntries:
            return "\nPlease erase them first !";
        case SamplerError::RootKey:
            return "\nPlease set its root key, then transfer again !";
        case SamplerError::StartNumber:
            return "\nPlease start at a lower number !";
        default:
            return "\n" + SamplerAdviceSentence(advice);
        }
    default:
        return " \n" + SamplerAdviceSentence(advice);
    }
}

} // namespace

std::string TransferMessageText(const TransferMessage& message) {
    // The page's own sentence for a protected sampler says it all.
    if (message.error == SamplerError::BulkProtect) return SamplerAdviceSentence(message.advice);
    return message.text + TransferAdvice(message.error, message.advice);
}

QString MemoryResultText(const SamplerResult& result) {
    std::string text = result.message;
    if (const std::string advice = SamplerAdviceSentence(result.advice); !advice.empty())
        text += "\n" + advice;
    return QString::fromStdString(text);
}
