#include "cli/CliResult.h"

#include "cli/CliBatchAdvice.h"
#include "cli/CliExitStatus.h"
#include "cli/CliMemoryRun.h"
#include "cli/CliUsage.h"
#include "memory/SamplerMemoryResult.h"
#include "transfer/ITransferObserver.h"

namespace {

const char* BatchAdviceCode(BatchAdvice advice) {
    switch (advice) {
    case BatchAdvice::None:
        return "";
    case BatchAdvice::TryAgain:
        return "try-again";
    case BatchAdvice::SearchAgain:
        return "search-again";
    case BatchAdvice::WaitForOther:
        return "wait-for-other";
    case BatchAdvice::CheckFile:
        return "check-file";
    case BatchAdvice::FixList:
        return "fix-list";
    }
    return "";
}

const char* MemoryAdviceCode(MemoryAdvice advice) {
    switch (advice) {
    case MemoryAdvice::None:
        return "";
    case MemoryAdvice::TryAgain:
        return "try-again";
    case MemoryAdvice::SearchAgain:
        return "search-again";
    case MemoryAdvice::BulkProtect:
        return "bulk-protect";
    case MemoryAdvice::AllowReplace:
        return "allow-replace";
    case MemoryAdvice::ChooseFolder:
        return "choose-folder";
    case MemoryAdvice::WaitForOther:
        return "wait-for-other";
    }
    return "";
}

// A result that did not complete names a cause and a next step, even where the core gave none.
void FillCodes(CliResult& r) {
    if (r.Completed()) return;
    if (r.outcome == CliOutcome::Cancelled) {
        if (r.error.empty()) r.error = "cancelled";
        if (r.advice.empty()) r.advice = "run-again";
    }
    if (r.error.empty()) r.error = r.outcome == CliOutcome::Partial ? "partial" : "failed";
    if (r.advice.empty()) r.advice = r.outcome == CliOutcome::Usage ? "see-help" : "try-again";
    if (r.adviceText.empty()) r.adviceText = CliAdviceText(r.advice);
}

} // namespace

const char* CliOutcomeName(CliOutcome outcome) {
    switch (outcome) {
    case CliOutcome::Completed:
        return "completed";
    case CliOutcome::Partial:
        return "partial";
    case CliOutcome::Cancelled:
        return "cancelled";
    case CliOutcome::Failed:
        return "failed";
    case CliOutcome::Refused:
        return "refused";
    case CliOutcome::Usage:
        return "usage";
    }
    return "failed";
}

int CliResult::ExitStatus() const {
    switch (outcome) {
    case CliOutcome::Completed:
        return kCliSuccess;
    case CliOutcome::Cancelled:
        return kCliCancelled;
    case CliOutcome::Usage:
        return kCliUsageStatus;
    case CliOutcome::Partial:
    case CliOutcome::Failed:
    case CliOutcome::Refused:
        break;
    }
    return kCliFailure;
}

CliResult CliResultFromBatch(const BatchResult& batch) {
    CliResult r;
    switch (batch.outcome) {
    case BatchOutcome::Completed:
        r.outcome = CliOutcome::Completed;
        break;
    case BatchOutcome::Cancelled:
        r.outcome = CliOutcome::Cancelled;
        break;
    case BatchOutcome::Failed:
        r.outcome = batch.sent.empty() ? CliOutcome::Failed : CliOutcome::Partial;
        break;
    case BatchOutcome::Refused:
    case BatchOutcome::None:
        r.outcome = CliOutcome::Refused;
        break;
    }
    r.message = batch.message;
    r.error = BatchErrorName(batch.error);
    r.advice = BatchAdviceCode(batch.advice);
    r.adviceText = CliBatchAdviceText(batch.advice);
    r.code = batch.code;
    r.rejection = batch.rejection;
    r.rejectionSub = batch.rejectionSub;
    FillCodes(r);
    return r;
}

CliResult CliResultFromMemory(const MemoryResult& memory) {
    CliResult r;
    switch (memory.outcome) {
    case MemoryOutcome::Completed:
        r.outcome = CliOutcome::Completed;
        break;
    case MemoryOutcome::Cancelled:
        r.outcome = CliOutcome::Cancelled;
        break;
    case MemoryOutcome::Failed:
        r.outcome = memory.error == MemoryError::Partial ? CliOutcome::Partial : CliOutcome::Failed;
        break;
    case MemoryOutcome::Refused:
        r.outcome = CliOutcome::Refused;
        break;
    }
    r.message = memory.message;
    // "partial" is the outcome now; the error says what kind of thing was left undone.
    r.error = memory.error == MemoryError::Partial ? "not-done" : MemoryErrorName(memory.error);
    r.advice = MemoryAdviceCode(memory.advice);
    r.adviceText = CliMemoryAdviceText(memory.advice);
    // A number the sampler does not have or that holds nothing is the argument's fault, not the sampler's.
    if (memory.error == MemoryError::Rejected && memory.rejection == 0x0020 &&
        (memory.rejectionSub == 0x0000 || memory.rejectionSub == 0x0002)) {
        r.advice = "check-numbers";
        r.adviceText = CliAdviceText(r.advice);
    }
    r.code = memory.code;
    r.rejection = memory.rejection;
    r.rejectionSub = memory.rejectionSub;
    FillCodes(r);
    return r;
}

CliResult CliFailure(CliOutcome outcome, const std::string& error, const std::string& message,
                     const std::string& advice) {
    CliResult r;
    r.outcome = outcome;
    r.error = error;
    r.message = message;
    r.advice = advice;
    FillCodes(r);
    return r;
}

CliResult CliUsage(const std::string& message) {
    return CliFailure(CliOutcome::Usage, "usage", message, "see-help");
}

std::string CliAdviceText(const std::string& advice) {
    if (advice == "try-again") return "check the sampler, then try again";
    if (advice == "search-again")
        return "check that the sampler is on and connected, then try again (kestrova-cli find searches for "
               "the sampler again, kestrova-cli scan lists every device, kestrova-cli doctor checks the "
               "setup)";
    if (advice == "wait-for-other") return "try again when the other program is done";
    if (advice == "check-file") return "check the file, then give it again";
    if (advice == "check-files") return "check the files named, then run the command again";
    if (advice == "fix-list") return "change the files or the options, then send again";
    if (advice == "bulk-protect") return "make sure that the sampler's Bulk protect switch is off";
    if (advice == "allow-replace") return "--force replaces existing files";
    if (advice == "choose-folder") return "give a folder you can write to with -o";
    if (advice == "choose-file") return "give a file you can write to with -o";
    if (advice == "see-help") return "--help lists the options";
    if (advice == "run-again") return "run the command again to do the rest";
    if (advice == "check-setup") return "kestrova-cli doctor says what a real sampler needs";
    if (advice == "check-numbers") return "kestrova-cli list shows the numbers the sampler holds";
    return {};
}
