#include "probe/SamplerProbe.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/CancelToken.h"
#include "conversation/CSamplerConversation.h"
#include "detect/CSamplerSearch.h"
#include "detect/IScsiPortHolder.h"
#include "memory/SamplerMemoryList.h"
#include "probe/ProbeExchanges.h"
#include "probe/ProbeMidi.h"
#include "probe/ProbeWrite.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"
#include "smdi/SmdiReplies.h"

namespace {

std::string Field(const uint8_t* bytes, size_t from, size_t count) {
    std::string text(reinterpret_cast<const char*>(bytes) + from, count);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return text;
}

void Stop(ProbeReport& report, ProbeEnd end, const std::string& message) {
    if (report.end != ProbeEnd::Completed) return;
    report.end = end;
    report.message = message;
}

// The device's own words: INQUIRY with a short and a long allocation.
void ReadInquiry(CScsiPort& port, ProbeReport& report) {
    uint8_t bytes[96] = {};
    report.inquiry36 = ProbeInquiry(port, 36, bytes);
    std::memset(bytes, 0, sizeof bytes);
    report.inquiry96 = ProbeInquiry(port, 96, bytes);
    report.deviceType = bytes[0] & 0x1F;
    report.vendor = Field(bytes, 8, 8);
    report.product = Field(bytes, 16, 16);
    report.revision = Field(bytes, 32, 4);
}

// The listing, then one more header request of an empty and of a held number, and what packet length
// the sampler grants when asked for a long one.
void ReadMemory(CSamplerConversation& exchange, const ProbeOptions& options, ProbeReport& report) {
    CScsiPort& port = exchange.Port();
    const auto start = std::chrono::steady_clock::now();
    const MemoryListResult list = ListSamplerMemory(exchange, {});
    report.listMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    report.requests = list.requests;
    for (const SmdiSampleHeader& h : list.samples) {
        report.held.push_back(h.number);
        report.heldNames.push_back(h.name);
    }
    if (!list.result.Completed()) {
        Stop(report,
             list.result.outcome == SamplerOutcome::Cancelled ? ProbeEnd::Cancelled : ProbeEnd::Failed,
             list.result.message);
        return;
    }
    report.listed = true;
    // The listing asks from 0 (or 1, when 0 is out of range) up to the first number out of range.
    report.lastNumber = list.requests >= 2 ? list.requests - 2 : 0;
    uint8_t reply[128] = {};
    ProbeExchange zero;
    ProbeTimedExchange(
        exchange, "Sample Header Request", [&] { return SendSampleHeaderRequest(port, 0); }, reply,
        sizeof reply, zero);
    uint16_t rejection = 0, rejectionSub = 0;
    report.firstNumber = zero.done && zero.code == SMDIM_MESSAGEREJECT &&
                                 ParseRejectReply(reply, sizeof reply, rejection, rejectionSub) &&
                                 rejection == 0x0020 && rejectionSub == 0
                             ? 1
                             : 0;
    for (uint32_t n = std::max<uint32_t>(report.firstNumber, 1); n <= report.lastNumber; ++n) {
        if (std::find(report.held.begin(), report.held.end(), n) == report.held.end()) {
            report.emptyNumber = n;
            break;
        }
    }
    if (report.emptyNumber != 0)
        ProbeTimedExchange(
            exchange, "Sample Header Request",
            [&] { return SendSampleHeaderRequest(port, report.emptyNumber); }, reply, sizeof reply,
            report.emptyHeader);
    if (report.held.empty() || exchange.Cancelled()) return;
    report.heldNumber = report.held.front();
    if (!ProbeTimedExchange(
            exchange, "Sample Header Request",
            [&] { return SendSampleHeaderRequest(port, report.heldNumber); }, reply, sizeof reply,
            report.heldHeader) ||
        report.heldHeader.code != SMDIM_SAMPLEHEADER)
        return;
    ProbePacketLength(exchange, report.heldNumber, options.longPacket, report);
}

} // namespace

ProbeReport RunSamplerProbe(IScsiPortHolder& ports, CSamplerSearch& search, const ProbeOptions& options,
                            const std::string& folder, const ProbeProgress& progress,
                            const CancelToken& cancel) {
    ProbeReport report;
    report.writeNumber = options.writeNumber;
    auto step = [&](const char* what) {
        if (progress) progress(what);
    };
    CScsiPort* port = ports.GetScsiPort();
    // INQUIRY is safe anywhere, but the report is of the sampler alone.
    if (port == nullptr || !search.IsSamplerIdentified(*port)) {
        Stop(report, ProbeEnd::Refused,
             "No sampler is verified at the current SCSI address, so nothing was sent.");
        return report;
    }
    report.model = search.IdentifiedModel();
    report.host = port->m_haId;
    report.target = port->m_target;
    report.lun = port->m_lun;
    for (const ScsiDeviceRecord& record : port->Devices())
        if (record.info.adapter == port->m_haId && record.info.target == port->m_target &&
            record.info.lun == port->m_lun) {
            report.node = record.info.node;
            report.channel = record.info.path;
        }
    step("INQUIRY");
    ReadInquiry(*port, report);
    {
        CSamplerConversation exchange(*port, search, cancel);
        SamplerResult opened;
        step("Master Identify");
        if (!exchange.Open(opened)) {
            Stop(report, opened.outcome == SamplerOutcome::Cancelled ? ProbeEnd::Cancelled : ProbeEnd::Failed,
                 opened.message);
            return report;
        }
        // Open's Master Identify is not timed alone: a second one is, and changes nothing.
        uint8_t reply[128] = {};
        ProbeTimedExchange(
            exchange, "Master Identify", [&] { return SendMasterIdentify(exchange.Port()); }, reply,
            sizeof reply, report.identify);
        step("Reading the memory listing");
        ReadMemory(exchange, options, report);
        if (report.end == ProbeEnd::Completed && !exchange.Cancelled()) {
            step("Transmit MIDI Message");
            ProbeTransmitMidi(exchange, report);
        }
    }
    if (report.end != ProbeEnd::Completed || options.writeNumber == 0) return report;
    ProbeWriteTestTone(ports, search, options, folder, progress, cancel, report);
    return report;
}
