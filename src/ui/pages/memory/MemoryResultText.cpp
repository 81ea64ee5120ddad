/*
 * Builds the text shown for a memory operation: the result's message and, on a line of its own,
 * the sentence its advice selects. Advice of None adds nothing, so the text then ends with the
 * message and has no trailing newline.
 */
#include "ui/pages/memory/MemoryResultText.h"

namespace {

const char* AdviceText(MemoryAdvice advice) {
    switch (advice) {
    case MemoryAdvice::None:
        return nullptr;
    case MemoryAdvice::TryAgain:
        return "Please try again or check Preferences !";
    case MemoryAdvice::SearchAgain:
        return "Please check that the sampler is on and connected, then search for it again in Preferences !";
    case MemoryAdvice::BulkProtect:
        return "Please make sure that Bulk protect Switch is Off !";
    case MemoryAdvice::AllowReplace:
        return "Please allow replacing files, or choose another folder !";
    case MemoryAdvice::ChooseFolder:
        return "Please choose a folder you can write to !";
    case MemoryAdvice::WaitForOther:
        return "Please try again when the other program is done !";
    }
    // Reached only by a value that matches no case above; the null makes the caller treat it like
    // None.
    return nullptr;
}

} // namespace

QString MemoryResultText(const MemoryResult& result) {
    QString text = QString::fromStdString(result.message);
    if (const char* advice = AdviceText(result.advice)) text += QStringLiteral("\n") + advice;
    return text;
}
