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

// One dump, step by step: the header and its answer, then each packet with its answer (or, in open loop,
// the pause after it). A step that ends the dump leaves the result in m_result.
class CSdsSender {
  public:
    CSdsSender(CMidiLink& link, const SdsSample& sample, const CancelToken& cancel, const SdsTiming& timing)
        : m_link(link), m_sample(sample), m_cancel(cancel), m_timing(timing), m_device(link.Device()) {}

    SdsResult Run(const SdsProgress& progress);

  private:
    // What came after a packet: on to the next, the same again (a NAK), or the dump is over.
    enum class Answer { Next, Again, Ended };

    bool Fail(const std::string& message) {
        m_result.message = message;
        return false;
    }
    bool Cancelled(uint32_t packet) {
        m_result = CancelSds(m_link, uint8_t(packet & 0x7F), m_result);
        return false;
    }
    CMidiLink::Await Await(int ms) {
        return m_link.Wait(
            [this](const std::vector<uint8_t>& m) { return HandshakeFor(m, m_device, m_kind, m_packet); }, ms,
            m_reply, m_error, &m_cancel);
    }
    bool SendHeader();
    bool SendPacket(uint32_t i);
    Answer AwaitAnswer(uint32_t i);

    CMidiLink& m_link;
    const SdsSample& m_sample;
    const CancelToken& m_cancel;
    const SdsTiming& m_timing;
    const uint8_t m_device;
    SdsResult m_result;
    std::string m_error;
    std::vector<uint8_t> m_reply;
    uint8_t m_kind = 0, m_packet = 0; // of the last handshake
    uint32_t m_resends = 0;           // of the packet in work
};

// The header, and its answer: whether anyone listens at the other end.
bool CSdsSender::SendHeader() {
    if (m_sample.words.empty() || m_sample.words.size() > sds::kMax21 || m_sample.rate == 0)
        return Fail("the sample is empty or longer than SDS can describe (2097151 words)");
    sds::DumpHeader header;
    header.channel = m_device;
    header.sample = m_sample.number;
    header.bits = 16;
    // Truncated to whole nanoseconds as the SMDI transfer does; the receiver takes the roundest rate.
    header.periodNs = std::min<uint32_t>(1000000000u / m_sample.rate, sds::kMax21);
    header.length = uint32_t(m_sample.words.size());
    const bool looped =
        m_sample.looped && m_sample.loopStart <= m_sample.loopEnd && m_sample.loopEnd < header.length;
    header.loopType = looped ? sds::kLoopForward : sds::kLoopOff;
    header.loopStart = looped ? m_sample.loopStart : 0;
    header.loopEnd = looped ? m_sample.loopEnd : header.length - 1;
    if (!m_link.Send(sds::EncodeDumpHeader(header), m_error)) return Fail(m_error);
    const CMidiLink::Await got = Await(m_timing.headerWaitMs);
    if (got == CMidiLink::Await::PortFailed) return Fail(m_error);
    if (got == CMidiLink::Await::Cancelled) return Cancelled(0);
    m_result.handshake = got == CMidiLink::Await::Got;
    if (m_result.handshake && m_kind == sds::kCancel)
        return Fail(
            "the sampler cancelled the dump at its header (bulk protect, or a number it does not take)");
    return true;
}

bool CSdsSender::SendPacket(uint32_t i) {
    const size_t perPacket = sds::WordsPerPacket(16);
    int16_t words[40] = {};
    const size_t first = size_t(i) * perPacket;
    std::copy_n(m_sample.words.begin() + std::ptrdiff_t(first),
                std::min(perPacket, m_sample.words.size() - first), words);
    uint8_t data[sds::kPacketData];
    sds::PackWords16(words, 40, data);
    return m_link.Send(sds::EncodeDataPacket(m_device, uint8_t(i & 0x7F), data), m_error) || Fail(m_error);
}

CSdsSender::Answer CSdsSender::AwaitAnswer(uint32_t i) {
    if (!m_result.handshake) {
        // Open loop: the standard's pause between packets, so that the sampler keeps up.
        if (!m_link.Immediate() && !SleepUnlessCancelled(m_timing.openLoopPauseMs, m_cancel)) {
            Cancelled(i);
            return Answer::Ended;
        }
        return Answer::Next;
    }
    CMidiLink::Await got = Await(m_timing.packetWaitMs);
    while (got == CMidiLink::Await::Got && m_kind == sds::kWait)
        got = Await(m_timing.waitHoldMs);
    if (got == CMidiLink::Await::PortFailed) {
        Fail(m_error);
        return Answer::Ended;
    }
    if (got == CMidiLink::Await::Cancelled) {
        Cancelled(i);
        return Answer::Ended;
    }
    if (got == CMidiLink::Await::Got && m_kind == sds::kCancel) {
        Fail("the sampler cancelled the dump at packet " + std::to_string(i));
        return Answer::Ended;
    }
    if (got == CMidiLink::Await::Got && m_kind == sds::kNak && m_packet == uint8_t(i & 0x7F)) {
        if (++m_resends > kMaxResends) {
            Fail("the sampler refused packet " + std::to_string(i) + " " + std::to_string(kMaxResends) +
                 " times (a bad MIDI cable?)");
            return Answer::Ended;
        }
        ++m_result.resent;
        return Answer::Again;
    }
    // An ACK, or no answer in time: the standard carries on.
    m_resends = 0;
    return Answer::Next;
}

SdsResult CSdsSender::Run(const SdsProgress& progress) {
    if (!SendHeader()) return m_result;
    const size_t perPacket = sds::WordsPerPacket(16);
    const uint32_t packets = uint32_t((m_sample.words.size() + perPacket - 1) / perPacket);
    for (uint32_t i = 0; i < packets;) {
        if (m_cancel.IsCancelled()) {
            Cancelled(i);
            return m_result;
        }
        if (!SendPacket(i)) return m_result;
        const Answer answer = AwaitAnswer(i);
        if (answer == Answer::Ended) return m_result;
        if (answer == Answer::Again) continue;
        m_result.packets = ++i;
        if (progress)
            progress(std::min<uint64_t>(uint64_t(i) * perPacket, m_sample.words.size()),
                     m_sample.words.size());
    }
    m_result.outcome = SdsOutcome::Completed;
    m_result.message =
        std::string("sent ") + std::to_string(packets) + " packets" +
        (m_result.handshake ? " with handshakes" : " in open loop (no answer from the sampler)");
    return m_result;
}

} // namespace

SdsResult CancelSds(CMidiLink& link, uint8_t at, SdsResult result) {
    std::string ignored;
    link.Send(sds::EncodeHandshake(sds::kCancel, link.Device(), at), ignored);
    result.outcome = SdsOutcome::Cancelled;
    result.message = "cancelled: the sampler was sent SDS Cancel";
    return result;
}

SdsResult SendSds(CMidiLink& link, const SdsSample& sample, const CancelToken& cancel,
                  const SdsProgress& progress, const SdsTiming& timing) {
    return CSdsSender(link, sample, cancel, timing).Run(progress);
}
