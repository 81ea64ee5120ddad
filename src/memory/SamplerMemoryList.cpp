#include "memory/SamplerMemoryList.h"

#include "conversation/CSamplerConversation.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

MemoryListResult ListSamplerMemory(CScsiPort& port, CSamplerSearch& search, const MemoryProgress& progress,
                                   const CancelToken& cancel,
                                   const std::function<void(const SmdiSampleHeader&)>& found) {
    CSamplerConversation exchange(port, search, cancel);
    return ListSamplerMemory(exchange, progress, found);
}

MemoryListResult ListSamplerMemory(CSamplerConversation& exchange, const MemoryProgress& progress,
                                   const std::function<void(const SmdiSampleHeader&)>& found) {
    MemoryListResult list;
    if (!exchange.Open(list.result)) return list;
    CScsiPort& port = exchange.Port();

    uint8_t reply[300];    // a header with the longest name a sampler can send fits
    bool answered = false; // a number other than "out of range" was answered
    for (uint32_t number = 0; list.requests < kMemoryListMaxRequests; ++number) {
        if (exchange.Cancelled()) {
            list.result.outcome = SamplerOutcome::Cancelled;
            return list;
        }
        ++list.requests;
        uint32_t code = 0;
        if (!exchange.Exchange(
                "Sample Header Request", [&] { return SendSampleHeaderRequest(port, number); }, reply,
                sizeof reply, code, list.result))
            return list;
        uint16_t rejection = 0, sub = 0;
        if (code == SMDIM_SAMPLEHEADER) {
            SmdiSampleHeader header;
            std::string why;
            if (!ParseSampleHeaderReply(reply, sizeof reply, header, why) || header.number != number) {
                if (why.empty()) why = "it carries number " + std::to_string(header.number);
                list.result.Fail(SamplerError::BadReply,
                                 "The sampler's Sample Header for number " + std::to_string(number) +
                                     " cannot be read: " + why + ".",
                                 code);
                return list;
            }
            answered = true;
            if (found) found(header);
            list.samples.push_back(std::move(header));
        } else if (code == SMDIM_MESSAGEREJECT && ParseRejectReply(reply, sizeof reply, rejection, sub) &&
                   rejection == 0x0020 && sub == 0x0002) {
            answered = true; // a gap
        } else if (code == SMDIM_MESSAGEREJECT && rejection == 0x0020 && sub == 0x0000) {
            // Numbers may begin at 1; past the first answered one, "out of range" is the end.
            if (answered || number > 0) return list;
        } else {
            exchange.Unexpected("Sample Header Request for number " + std::to_string(number), code, reply,
                                sizeof reply, SamplerRequest::Reads, list.result);
            return list;
        }
        if (progress) {
            OperationProgress p;
            p.item = int32_t(list.samples.size());
            p.packet = int32_t(list.requests);
            progress(p);
        }
    }
    list.result.Fail(SamplerError::NoEnd,
                     "The sampler answered every number up to " + std::to_string(kMemoryListLastNumber + 1) +
                         " without saying where its numbers end; the list shows the samples found so far.");
    return list;
}
