#include "cli/CliAdvice.h"

std::string CliAdviceText(SamplerAdvice advice, const std::string& again) {
    switch (advice) {
    case SamplerAdvice::None:
        return {};
    case SamplerAdvice::TryAgain:
        return "check the sampler, then " + again;
    case SamplerAdvice::SearchAgain:
        return "check that the sampler is on and connected; run kestrova-cli find to search for the sampler "
               "again; kestrova-cli scan lists every device";
    case SamplerAdvice::WaitForOther:
        return again + " when the other program is done";
    case SamplerAdvice::BulkProtect:
        return "make sure that the sampler's Bulk protect switch is off, then " + again;
    case SamplerAdvice::FreeMemory:
        return "not enough sample memory: delete samples in the sampler (kestrova-cli list, kestrova-cli "
               "delete) or send fewer, then " +
               again;
    case SamplerAdvice::OtherFormat:
        return "the sampler cannot take this format: it takes 16-bit mono or stereo samples";
    case SamplerAdvice::LoopType:
        return "the sampler cannot take this loop type: loop the sample forward or not at all";
    case SamplerAdvice::MendLoop:
        return "mend the loop points in the file, then " + again;
    case SamplerAdvice::OtherNumber:
        return "choose a sample number the sampler has (kestrova-cli list shows them)";
    case SamplerAdvice::SamplerBusy:
        return "the sampler is busy: " + again + " when it is done";
    case SamplerAdvice::CheckFile:
        return "check the file, then " + again;
    case SamplerAdvice::FixList:
        return "change the files or the options, then " + again;
    case SamplerAdvice::AllowReplace:
        return "--force replaces existing files";
    case SamplerAdvice::ChooseFolder:
        return "give an existing folder you can write to with -o";
    }
    return {};
}
