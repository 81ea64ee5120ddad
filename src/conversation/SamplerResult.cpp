#include "conversation/SamplerResult.h"

#include <iterator>

namespace {

using E = SamplerError;
using A = SamplerAdvice;

// In the order of SamplerError.
constexpr SamplerErrorRow kRows[] = {
    {E::None, "", A::None},
    {E::NoSampler, "no-sampler", A::SearchAgain},
    {E::SamplerInUse, "sampler-in-use", A::WaitForOther},
    {E::Scsi, "scsi", A::SearchAgain},
    {E::WaitGaveUp, "wait-gave-up", A::TryAgain},
    {E::Unexpected, "unexpected-reply", A::TryAgain},
    {E::BadReply, "bad-reply", A::TryAgain},
    {E::EndedEarly, "ended-early", A::TryAgain},
    {E::NotKnown, "not-known", A::TryAgain},
    {E::BulkProtect, "bulk-protect", A::BulkProtect},
    {E::NoMemory, "no-memory", A::FreeMemory},
    {E::UnsupportedFormat, "unsupported-format", A::OtherFormat},
    {E::LoopType, "loop-type", A::LoopType},
    {E::LoopPoints, "loop-points", A::MendLoop},
    {E::WrongNumber, "wrong-number", A::OtherNumber},
    {E::Busy, "busy", A::SamplerBusy},
    {E::Rejected, "rejected", A::TryAgain},
    {E::NothingToSend, "nothing-to-send", A::FixList},
    {E::InvalidEntries, "invalid-entries", A::FixList},
    {E::RootKey, "root-key", A::FixList},
    {E::StartNumber, "start-number", A::FixList},
    {E::FileMissing, "file-missing", A::CheckFile},
    {E::FileChanged, "file-changed", A::CheckFile},
    {E::FileShrank, "file-shrank", A::CheckFile},
    {E::NoEnd, "no-end", A::TryAgain},
    {E::Partial, "partial", A::None},
    {E::BadName, "bad-name", A::None},
    {E::FolderMissing, "folder-missing", A::ChooseFolder},
    {E::FileWrite, "file-write", A::ChooseFolder},
};

static_assert(std::size(kRows) == size_t(E::FileWrite) + 1, "one row per category");

} // namespace

const SamplerErrorRow& SamplerErrorInfo(SamplerError error) {
    const auto index = size_t(error);
    return index < std::size(kRows) && kRows[index].error == error ? kRows[index] : kRows[0];
}

bool IsRefusal(SamplerError error) {
    return error >= E::BulkProtect && error <= E::Rejected;
}

const char* SamplerAdviceName(SamplerAdvice advice) {
    switch (advice) {
    case A::None:
        return "";
    case A::TryAgain:
        return "try-again";
    case A::SearchAgain:
        return "search-again";
    case A::WaitForOther:
        return "wait-for-other";
    case A::BulkProtect:
        return "bulk-protect-off";
    case A::FreeMemory:
        return "free-memory";
    case A::OtherFormat:
        return "other-format";
    case A::LoopType:
        return "loop-type";
    case A::MendLoop:
        return "mend-loop";
    case A::OtherNumber:
        return "other-number";
    case A::SamplerBusy:
        return "sampler-busy";
    case A::CheckFile:
        return "check-file";
    case A::FixList:
        return "fix-list";
    case A::AllowReplace:
        return "allow-replace";
    case A::ChooseFolder:
        return "choose-folder";
    }
    return "";
}

SamplerError RefusalCategory(uint16_t rejection, uint16_t subCode, SamplerRequest request) {
    switch ((uint32_t(rejection) << 16) | subCode) {
    case 0x00020002:
        // "Not appropriate now" is how a protected sampler refuses a write.
        return request == SamplerRequest::Writes || request == SamplerRequest::SampleHeader ? E::BulkProtect
                                                                                            : E::Rejected;
    case 0x00020000:
        return request == SamplerRequest::SampleHeader ? E::UnsupportedFormat : E::Rejected;
    case 0x00050000:
        return E::Busy;
    case 0x00200000:
    case 0x00200002:
    case 0x00220001:
        return E::WrongNumber;
    case 0x00200004:
    case 0x00200005:
        return E::NoMemory;
    case 0x00200006:
    case 0x00200007:
        return E::UnsupportedFormat;
    default:
        return E::Rejected;
    }
}

void SamplerResult::Fail(SamplerError why, std::string text, uint32_t replyCode) {
    const bool refused =
        why == E::NoSampler || why == E::SamplerInUse || why == E::BadName || why == E::FolderMissing;
    outcome = refused ? SamplerOutcome::Refused : SamplerOutcome::Failed;
    error = why;
    advice = SamplerAdviceFor(why);
    message = std::move(text);
    code = replyCode;
}
