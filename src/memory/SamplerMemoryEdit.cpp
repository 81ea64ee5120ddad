#include "memory/SamplerMemoryEdit.h"

#include "memory/CSamplerExchange.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"

std::string SampleNameProblem(const std::string& name) {
    if (name.empty()) return "a sample name needs at least one character";
    if (name.size() > kSmdiMaxNameLength)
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
    CSamplerExchange exchange(port, search, cancel);
    if (!exchange.Open(out.result)) return out;
    uint8_t reply[128];
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (exchange.Cancelled()) {
            out.result.outcome = MemoryOutcome::Cancelled;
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
                "Delete Sample", [&] { return port.SendDeleteSample(number); }, reply, sizeof reply, code,
                out.result, "deleted sample " + std::to_string(number)))
            return out;
        if (code == SMDIM_ENDOFPROCEDURE) {
            out.deleted.push_back(number);
            continue;
        }
        MemoryResult why;
        exchange.Unexpected("Delete Sample for number " + std::to_string(number), code, reply, sizeof reply,
                            why, true);
        if (why.rejection == 0x0020 && (why.rejectionSub == 0x0002 || why.rejectionSub == 0x0000)) {
            out.skipped.push_back(why.message);
            out.skippedNumbers.push_back({number, "empty"});
            continue;
        }
        out.result = why;
        return out;
    }
    if (!out.skipped.empty()) {
        out.result.outcome = MemoryOutcome::Failed;
        out.result.error = MemoryError::Partial;
        out.result.advice = MemoryAdvice::None;
        out.result.message = std::to_string(out.deleted.size()) + " of " + std::to_string(numbers.size()) +
                             " sample(s) deleted; the others were not:";
        for (const auto& line : out.skipped)
            out.result.message += "\n" + line;
    }
    return out;
}

MemoryResult RenameSample(CScsiPort& port, CSamplerSearch& search, uint32_t number, const std::string& name,
                          const CancelToken& cancel) {
    MemoryResult result;
    if (std::string why = SampleNameProblem(name); !why.empty()) {
        result.outcome = MemoryOutcome::Refused;
        result.error = MemoryError::BadName;
        result.message = "The sample was not renamed: " + why + ".";
        return result;
    }
    CSamplerExchange exchange(port, search, cancel);
    if (!exchange.Open(result)) return result;
    uint8_t reply[128];
    uint32_t code = 0;
    if (!exchange.Exchange(
            "Sample Name", [&] { return port.SendSampleName(number, name); }, reply, sizeof reply, code,
            result, "renamed sample " + std::to_string(number)))
        return result;
    if (code != SMDIM_ENDOFPROCEDURE)
        exchange.Unexpected("Sample Name for number " + std::to_string(number), code, reply, sizeof reply,
                            result, true);
    return result;
}
