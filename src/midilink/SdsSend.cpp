#include <algorithm>

#include "base/CancellableSleep.h"
#include "midi/SdsMessages.h"
#include "midilink/SdsTransfer.h"

namespace {

constexpr uint32_t kMaxResends = 8; // per packet

bool HandshakeFor(const std::vector<uint8_t>& m, uint8_t device, uint8_t& kind, uint8_t& packet) {
    uint8_t channel = 0;
    return sds::DecodeHandshake(m, kind, channel, packet) && channel == device;
}

} // namespace

SdsResult SendSds(CMidiLink& link, const SdsSample& sample, const CancelToken& cancel,
                  const SdsProgress& progress, const SdsTiming& timing) {
    SdsResult result;
    const uint8_t n = link.Device();
    std::string error;
    if (sample.words.empty() || sample.words.size() > sds::kMax21 || sample.rate == 0) {
        result.message = "the sample is empty or longer than SDS can describe (2097151 words)";
        return result;
    }
    sds::DumpHeader header;
    header.channel = n;
    header.sample = sample.number;
    header.bits = 16;
    // Truncated to whole nanoseconds as the SMDI transfer does; the receiver takes the roundest rate.
    header.periodNs = std::min<uint32_t>(1000000000u / sample.rate, sds::kMax21);
    header.length = uint32_t(sample.words.size());
    const bool looped = sample.looped && sample.loopStart <= sample.loopEnd && sample.loopEnd < header.length;
    header.loopType = looped ? sds::kLoopForward : sds::kLoopOff;
    header.loopStart = looped ? sample.loopStart : 0;
    header.loopEnd = looped ? sample.loopEnd : header.length - 1;
    if (!link.Send(sds::EncodeDumpHeader(header), error)) {
        result.message = error;
        return result;
    }

    // The answer to the header says whether anyone listens at the other end.
    uint8_t kind = 0, packet = 0;
    std::vector<uint8_t> reply;
    auto await = [&](int ms) {
        return link.Wait([&](const std::vector<uint8_t>& m) { return HandshakeFor(m, n, kind, packet); }, ms,
                         reply, error, &cancel);
    };
    auto cancelled = [&](uint8_t at) {
        std::string ignored;
        link.Send(sds::EncodeHandshake(sds::kCancel, n, at), ignored);
        result.outcome = SdsOutcome::Cancelled;
        result.message = "cancelled: the sampler was sent SDS Cancel";
        return result;
    };
    auto got = await(timing.headerWaitMs);
    if (got == CMidiLink::Await::PortFailed) {
        result.message = error;
        return result;
    }
    if (got == CMidiLink::Await::Cancelled) return cancelled(0);
    result.handshake = got == CMidiLink::Await::Got;
    if (result.handshake && kind == sds::kCancel) {
        result.message =
            "the sampler cancelled the dump at its header (bulk protect, or a number it does not take)";
        return result;
    }

    const size_t perPacket = sds::WordsPerPacket(16);
    const uint32_t packets = uint32_t((sample.words.size() + perPacket - 1) / perPacket);
    uint32_t resends = 0;
    for (uint32_t i = 0; i < packets;) {
        if (cancel.IsCancelled()) return cancelled(uint8_t(i & 0x7F));
        int16_t words[40] = {};
        const size_t first = size_t(i) * perPacket;
        std::copy_n(sample.words.begin() + std::ptrdiff_t(first),
                    std::min(perPacket, sample.words.size() - first), words);
        uint8_t data[sds::kPacketData];
        sds::PackWords16(words, 40, data);
        if (!link.Send(sds::EncodeDataPacket(n, uint8_t(i & 0x7F), data), error)) {
            result.message = error;
            return result;
        }
        if (!result.handshake) {
            // Open loop: the standard's pause between packets, so that the sampler keeps up.
            if (!link.Immediate() && !SleepUnlessCancelled(timing.openLoopPauseMs, cancel))
                return cancelled(uint8_t(i & 0x7F));
            ++i;
        } else {
            got = await(timing.packetWaitMs);
            while (got == CMidiLink::Await::Got && kind == sds::kWait)
                got = await(timing.waitHoldMs);
            if (got == CMidiLink::Await::PortFailed) {
                result.message = error;
                return result;
            }
            if (got == CMidiLink::Await::Cancelled) return cancelled(uint8_t(i & 0x7F));
            if (got == CMidiLink::Await::Got && kind == sds::kCancel) {
                result.message = "the sampler cancelled the dump at packet " + std::to_string(i);
                return result;
            }
            if (got == CMidiLink::Await::Got && kind == sds::kNak && packet == uint8_t(i & 0x7F)) {
                if (++resends > kMaxResends) {
                    result.message = "the sampler refused packet " + std::to_string(i) + " " +
                                     std::to_string(kMaxResends) + " times (a bad MIDI cable?)";
                    return result;
                }
                ++result.resent;
                continue;
            }
            // An ACK, or no answer in time: the standard carries on.
            resends = 0;
            ++i;
        }
        result.packets = i;
        if (progress)
            progress(std::min<uint64_t>(uint64_t(i) * perPacket, sample.words.size()), sample.words.size());
    }
    result.outcome = SdsOutcome::Completed;
    result.message = std::string("sent ") + std::to_string(packets) + " packets" +
                     (result.handshake ? " with handshakes" : " in open loop (no answer from the sampler)");
    return result;
}
