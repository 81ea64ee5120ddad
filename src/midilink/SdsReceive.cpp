#include <algorithm>

#include "midi/SdsMessages.h"
#include "midilink/SdsTransfer.h"
#include "smdi/SmdiReplies.h"

namespace {

constexpr uint32_t kMaxNaks = 8; // per packet

} // namespace

SdsResult ReceiveSds(CMidiLink& link, uint16_t number, SdsSample& out, const CancelToken& cancel,
                     const SdsProgress& progress, const SdsTiming& timing) {
    SdsResult result;
    out = SdsSample{};
    const uint8_t n = link.Device();
    std::string error;
    auto failed = [&](const std::string& message) {
        result.outcome = SdsOutcome::Failed;
        result.message = message;
        return result;
    };
    auto cancelled = [&](uint8_t at) { return CancelSds(link, at, result); };
    if (!link.Send(sds::EncodeDumpRequest(n, number), error)) return failed(error);
    std::vector<uint8_t> m;
    sds::DumpHeader header;
    auto got = link.Wait(
        [&](const std::vector<uint8_t>& s) {
            return sds::DecodeDumpHeader(s, header) && header.channel == n;
        },
        timing.headerWaitMs, m, error, &cancel);
    if (got == CMidiLink::Await::PortFailed) return failed(error);
    if (got == CMidiLink::Await::Cancelled) return cancelled(0);
    if (got != CMidiLink::Await::Got)
        return failed(
            "no dump came for SDS number " + std::to_string(number) +
            ": the sampler holds no sample there (it does not answer for a missing one), or the MIDI "
            "cable back is missing");
    if (header.bits != 16 || header.length == 0 || header.periodNs == 0) {
        std::string ignored;
        link.Send(sds::EncodeHandshake(sds::kCancel, n, 0), ignored);
        return failed("the sampler sends " + std::to_string(header.bits) +
                      "-bit words; only 16-bit dumps are taken (the dump was cancelled)");
    }
    out.number = header.sample;
    SmdiSampleHeader period;
    period.periodNs = header.periodNs;
    out.rate = period.Rate();
    out.looped = header.loopType != sds::kLoopOff && header.loopStart <= header.loopEnd &&
                 header.loopEnd < header.length;
    out.loopStart = out.looped ? header.loopStart : 0;
    out.loopEnd = out.looped ? header.loopEnd : header.length - 1;
    out.words.reserve(std::min<size_t>(header.length, size_t(1) << 22));
    if (!link.Send(sds::EncodeHandshake(sds::kAck, n, 0), error)) return failed(error);
    result.handshake = true;

    uint32_t expected = 0, naks = 0;
    while (out.words.size() < header.length) {
        if (cancel.IsCancelled()) return cancelled(uint8_t(expected & 0x7F));
        sds::DataPacket packet;
        got = link.Wait(
            [&](const std::vector<uint8_t>& s) {
                uint8_t kind = 0, channel = 0, at = 0;
                if (sds::DecodeHandshake(s, kind, channel, at)) return channel == n && kind == sds::kCancel;
                // A packet of the right length is taken even with a bad checksum: it is answered NAK.
                return s.size() == sds::kPacketSize && s[3] == sds::kDataPacket && s[2] == n;
            },
            timing.packetWaitMs * 2, m, error, &cancel);
        if (got == CMidiLink::Await::PortFailed) return failed(error);
        if (got == CMidiLink::Await::Cancelled) return cancelled(uint8_t(expected & 0x7F));
        if (got != CMidiLink::Await::Got)
            return failed("the dump stopped after " + std::to_string(expected) + " packets (no more came)");
        if (m.size() != sds::kPacketSize) return failed("the sampler cancelled the dump");
        const bool good =
            sds::DecodeDataPacket(m, packet) && packet.checksumOk && packet.packet == (expected & 0x7F);
        if (!good) {
            if (++naks > kMaxNaks) {
                link.Send(sds::EncodeHandshake(sds::kCancel, n, uint8_t(expected & 0x7F)), error);
                return failed("packet " + std::to_string(expected) +
                              " kept arriving damaged (a bad MIDI cable?)");
            }
            ++result.resent;
            if (!link.Send(sds::EncodeHandshake(sds::kNak, n, uint8_t(expected & 0x7F)), error))
                return failed(error);
            continue;
        }
        naks = 0;
        int16_t words[40];
        sds::UnpackWords16(packet.data, 40, words);
        const size_t take = std::min<size_t>(40, header.length - out.words.size());
        out.words.insert(out.words.end(), words, words + take);
        ++expected;
        result.packets = expected;
        if (!link.Send(sds::EncodeHandshake(sds::kAck, n, packet.packet), error)) return failed(error);
        if (progress) progress(out.words.size(), header.length);
    }
    result.outcome = SdsOutcome::Completed;
    result.message =
        "received " + std::to_string(out.words.size()) + " words in " + std::to_string(expected) + " packets";
    return result;
}
