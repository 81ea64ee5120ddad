#include "memory/SamplerMemoryEdit.h"

#include "conversation/CSamplerConversation.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

std::string SampleNameProblem(const std::string& name) {
    if (name.empty()) return "a sample name needs at least one character";
    if (name.size() > kSamplerNameLength)
        return "\"" + name + "\" has " + std::to_string(name.size()) +
               " characters; the sampler takes at most 16";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return "a sample name cannot hold control characters";
        if (c > 0x7F) return "the sampler shows printable ASCII characters only (no accents)";
    }
    return {};
}

DeleteResult DeleteSamples(CScsiPort& port, CSamplerSearch& search, const std::vector<uint32_t>& numbers,
                           const MemoryProgress& progress, const CancelToken& cancel) {
    DeleteResult out;
    CSamplerConversation exchange(port, search, cancel);
    if (!exchange.Open(out.result)) return out;
    uint8_t reply[128];
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (exchange.Cancelled()) {
            out.result.outcome = SamplerOutcome::Cancelled;
            return out;
        }
        if (progress) {
            OperationProgress p;
            p.item = int32_t(i + 1);
            p.itemCount = int32_t(numbers.size());
            progress(p);
        }
        const uint32_t number = numbers[i];
        uint32_t code = 0;
        if (!exchange.Exchange(
                "Delete Sample", [&] { return SendDeleteSample(port, number); }, reply, sizeof reply, code,
                out.result, "deleted sample " + std::to_string(number)))
            return out;
        if (code == SMDIM_ENDOFPROCEDURE) {
            out.deleted.push_back(number);
            continue;
        }
        SamplerResult why;
        exchange.Unexpected("Delete Sample for number " + std::to_string(number), code, reply, sizeof reply,
                            SamplerRequest::Writes, why);
        // An empty or missing number is that number's problem only.
        if (why.error == SamplerError::WrongNumber) {
            out.skipped.push_back(why.message);
            out.skippedNumbers.push_back({number, "empty"});
            continue;
        }
        out.result = why;
        return out;
    }
    if (!out.skipped.empty()) {
        out.result.Fail(SamplerError::Partial, std::to_string(out.deleted.size()) + " of " +
                                                   std::to_string(numbers.size()) +
                                                   " sample(s) deleted; the others were not:");
        for (const auto& line : out.skipped)
            out.result.message += "\n" + line;
    }
    return out;
}

SamplerResult RenameSample(CScsiPort& port, CSamplerSearch& search, uint32_t number, const std::string& name,
                           const CancelToken& cancel) {
    SamplerResult result;
    if (std::string why = SampleNameProblem(name); !why.empty()) {
        result.Fail(SamplerError::BadName, "The sample was not renamed: " + why + ".");
        return result;
    }
    CSamplerConversation exchange(port, search, cancel);
    if (!exchange.Open(result)) return result;
    uint8_t reply[128];
    uint32_t code = 0;
    if (!exchange.Exchange(
            "Sample Name", [&] { return SendSampleName(port, number, name); }, reply, sizeof reply, code,
            result, "renamed sample " + std::to_string(number)))
        return result;
    if (code != SMDIM_ENDOFPROCEDURE)
        exchange.Unexpected("Sample Name for number " + std::to_string(number), code, reply, sizeof reply,
                            SamplerRequest::Writes, result);
    return result;
}
