#include "probe/ProbeExchanges.h"

#include <chrono>
#include <cstdio>

#include "conversation/CSamplerConversation.h"
#include "scsi/CScsiPort.h"
#include "scsi/ScsiWaitHooks.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

std::string ProbeHex(const uint8_t* bytes, size_t count) {
    std::string text;
    char digits[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += digits;
    }
    return text;
}

bool ProbeTimedExchange(CSamplerConversation& exchange, const char* what,
                        const std::function<uint8_t()>& send, uint8_t* reply, uint32_t capacity,
                        ProbeExchange& out) {
    CScsiPort& port = exchange.Port();
    out = {};
    CScsiWaitHooks hooks(port);
    const auto earlier = hooks.EarlierSleep();
    hooks.SetSleep([&out, earlier](uint32_t ms) {
        ++out.waits;
        if (earlier) earlier(ms);
    });
    const auto start = std::chrono::steady_clock::now();
    SamplerResult result;
    const bool ok = exchange.Exchange(what, send, reply, capacity, out.code, result);
    out.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        out.error = result.message;
        return false;
    }
    // The reply as far as its own length says, within what arrived.
    uint32_t length = kSmdiHeaderLength;
    if (capacity >= kSmdiHeaderLength)
        length += (uint32_t(reply[8]) << 16) | (uint32_t(reply[9]) << 8) | reply[10];
    out.reply = ProbeHex(reply, length < capacity ? length : capacity);
    out.done = true;
    return true;
}

std::string ProbeInquiry(CScsiPort& port, uint8_t allocation, uint8_t* bytes) {
    for (const ScsiDeviceRecord& record : port.Devices()) {
        const ScsiDeviceInfo& info = record.info;
        if (info.adapter != port.m_haId || info.target != port.m_target || info.lun != port.m_lun) continue;
        const uint8_t cdb[6] = {0x12, 0, 0, 0, allocation, 0};
        ScsiCommand command;
        command.cdb = cdb;
        command.cdbLen = sizeof cdb;
        command.direction = ScsiDirection::In;
        command.data = bytes;
        command.dataLen = allocation;
        const ScsiCommandResult result = port.Driver().Execute(info, command);
        if (!result.transportOk || result.scsiStatus != 0) return {};
        const int32_t got = int32_t(allocation) - (result.residual > 0 ? result.residual : 0);
        return ProbeHex(bytes, size_t(got > 0 ? got : 0));
    }
    return {};
}

void ProbePacketLength(CSamplerConversation& exchange, uint32_t number, uint32_t asked, ProbeReport& report) {
    uint8_t reply[128] = {};
    report.packetAsked = asked;
    if (ProbeTimedExchange(
            exchange, "Begin Sample Transfer",
            [&] { return SendBeginSampleTransfer(exchange.Port(), number, asked); }, reply, sizeof reply,
            report.beginTransfer) &&
        report.beginTransfer.code == SMDIM_TRANSFERACKNOWLEDGE) {
        uint32_t length = 0;
        if (SmdiReplyField24(reply, sizeof reply, 14, length)) report.packetAcknowledged = length;
    }
    exchange.Abort();
}
