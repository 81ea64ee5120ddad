#include "cli/CliResult.h"

#include "cli/CliAdvice.h"
#include "cli/CliExitStatus.h"
#include "cli/CliUsage.h"
#include "conversation/SamplerResult.h"
#include "transfer/ITransferObserver.h"

namespace {

// A result that did not complete names a cause and a next step, even where the core gave none.
void FillCodes(CliResult& r) {
    if (r.Completed()) return;
    if (r.outcome == CliOutcome::Cancelled) {
        if (r.error.empty()) r.error = "cancelled";
        if (r.advice.empty()) r.advice = "run-again";
    }
    if (r.error.empty()) r.error = r.outcome == CliOutcome::Partial ? "partial" : "failed";
    if (r.advice.empty()) r.advice = r.outcome == CliOutcome::Usage ? "see-help" : "try-again";
    if (r.adviceText.empty()) r.adviceText = CliAdviceWords(r.advice);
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
    r.error = SamplerErrorName(batch.error);
    r.advice = SamplerAdviceName(batch.advice);
    r.adviceText = CliAdviceText(batch.advice, "send again");
    r.code = batch.code;
    r.rejection = batch.rejection;
    r.rejectionSub = batch.rejectionSub;
    FillCodes(r);
    return r;
}

CliResult CliResultFromSampler(const SamplerResult& result) {
    CliResult r;
    switch (result.outcome) {
    case SamplerOutcome::Completed:
        r.outcome = CliOutcome::Completed;
        break;
    case SamplerOutcome::Cancelled:
        r.outcome = CliOutcome::Cancelled;
        break;
    case SamplerOutcome::Failed:
        r.outcome = result.error == SamplerError::Partial ? CliOutcome::Partial : CliOutcome::Failed;
        break;
    case SamplerOutcome::Refused:
        r.outcome = CliOutcome::Refused;
        break;
    }
    r.message = result.message;
    // "partial" is the outcome now; the error says that part was left undone (problems[] says which).
    r.error = result.error == SamplerError::Partial ? "not-done" : SamplerErrorName(result.error);
    r.advice = SamplerAdviceName(result.advice);
    r.adviceText = CliAdviceText(result.advice);
    r.code = result.code;
    r.rejection = result.rejection;
    r.rejectionSub = result.rejectionSub;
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

std::string CliAdviceWords(const std::string& advice) {
    for (int a = int(SamplerAdvice::None) + 1; a <= int(SamplerAdvice::ChooseFolder); ++a)
        if (advice == SamplerAdviceName(SamplerAdvice(a))) return CliAdviceText(SamplerAdvice(a));
    if (advice == "check-files") return "check the files named, then run the command again";
    if (advice == "choose-file") return "give a file you can write to with -o";
    if (advice == "see-help") return "--help lists the options";
    if (advice == "run-again") return "run the command again to do the rest";
    if (advice == "check-setup") return "kestrova-cli doctor says what a real sampler needs";
    return {};
}
