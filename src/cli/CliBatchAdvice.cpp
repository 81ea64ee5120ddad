/*
 * Maps each advice value to a fixed sentence that names the next step for the person at the
 * terminal.
 */
#include "cli/CliBatchAdvice.h"

std::string CliBatchAdviceText(BatchAdvice advice) {
    switch (advice) {
    case BatchAdvice::None:
        return {};
    case BatchAdvice::TryAgain:
        return "check the sampler, then send again";
    case BatchAdvice::SearchAgain:
        return "check that the sampler is on and connected; run kestrova-cli find to search for the sampler "
               "again; kestrova-cli scan lists every device";
    case BatchAdvice::WaitForOther:
        return "send again when the other program is done";
    case BatchAdvice::CheckFile:
        return "check the file, then send it again";
    case BatchAdvice::FixList:
        return "change the files or the options, then send again";
    }
    // Reached only by a value without a case above. Leaving out a default label lets the compiler
    // warn when a new enumerator is not handled.
    return {};
}
