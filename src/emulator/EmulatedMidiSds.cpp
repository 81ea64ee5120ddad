// The Sample Dump Standard on the emulated sampler's MIDI side: dumps received with handshakes (or
// none in open loop), dump requests answered, loop point requests answered.
#include <algorithm>
#include <cstdio>

#include "emulator/CEmulatedMidiSide.h"
#include "midi/SdsMessages.h"

namespace {

// Sample numbers 0-1024 on the line are numbers 1-1025 on the panel and in the memory.
constexpr uint32_t kMaxSentNumber = 1024;

} // namespace

bool CEmulatedMidiSide::SdsChannel(uint8_t channel) const {
    if (channel == m_config.midi.deviceNumber) return true;
    // The A4000/A5000 manual takes 7F as well; the A3000 text does not say so.
    const bool allCall = m_config.midi.sdsAllCall >= 0 ? m_config.midi.sdsAllCall == 1
                                                       : m_config.model != EmulatedModel::A3000;
    return channel == 0x7F && allCall;
}

std::string CEmulatedMidiSide::ReceivedName(uint16_t number) const {
    // The manuals say "MIDI nnnnn" from the number; read as five digits with zeros in front.
    char text[24];
    std::snprintf(text, sizeof text, m_config.midi.sdsPlainName ? "MIDI %u" : "MIDI %05u", unsigned(number));
    return text;
}

bool CEmulatedMidiSide::OnSds(const std::vector<uint8_t>& m) {
    if (m.size() < 6 || m[1] != 0x7E) return false;
    const uint8_t sub = m[3];
    if (sub != sds::kDumpHeader && sub != sds::kDataPacket && sub != sds::kDumpRequest &&
        sub != sds::kLoopPoints && sub < sds::kWait)
        return false;
    if (!SdsChannel(m[2])) {
        Problem("SDS message for channel " + std::to_string(m[2]) + " ignored");
        return true;
    }
    // Bulk protect guards SDS reception (the reception diagram puts the switch in front of 7E nn 01-03).
    if (m_config.bulkProtect && (sub == sds::kDumpHeader || sub == sds::kDataPacket)) {
        Problem("SDS dump ignored: bulk protect is on");
        return true;
    }
    uint8_t kind = 0, channel = 0, packet = 0;
    uint16_t number = 0, loop = 0;
    if (sub == sds::kDumpHeader)
        OnDumpHeader(m);
    else if (sub == sds::kDataPacket)
        OnDataPacket(m);
    else if (sds::DecodeDumpRequest(m, channel, number))
        OnDumpRequest(number);
    else if (sds::DecodeLoopRequest(m, channel, number, loop))
        OnLoopRequest(number);
    else if (sds::DecodeHandshake(m, kind, channel, packet))
        OnHandshake(kind, packet);
    else
        Problem("malformed SDS message ignored");
    return true;
}

void CEmulatedMidiSide::OnDumpHeader(const std::vector<uint8_t>& m) {
    sds::DumpHeader header;
    if (!sds::DecodeDumpHeader(m, header)) {
        Problem("malformed SDS dump header ignored");
        return;
    }
    // Which depths the A-series takes is not written: the emulation keeps 16-bit words only.
    if (header.bits != 16 || header.length == 0 || header.periodNs == 0 ||
        uint32_t(header.sample) + 1 > m_config.sampleNumbers) {
        Problem("SDS dump header refused (" + std::to_string(header.bits) + " bits, number " +
                std::to_string(header.sample) + ")");
        return;
    }
    m_sds = SdsPhase::Receiving;
    m_incoming = EmulatedSample{};
    m_incomingNumber = header.sample;
    m_incoming.number = uint32_t(header.sample) + 1;
    m_incoming.bits = 16;
    m_incoming.channels = 1;
    m_incoming.period = header.periodNs;
    m_incoming.length = header.length;
    m_incoming.pitch = 60;
    m_incoming.name = ReceivedName(header.sample);
    if (header.loopType == sds::kLoopOff || header.loopEnd < header.loopStart ||
        header.loopEnd >= header.length) {
        m_incoming.loopControl = 1;
        m_incoming.loopStart = 0;
        m_incoming.loopEnd = header.length - 1;
    } else {
        // Only forward loops are held: an alternating one arrives as a forward loop over the same words.
        if (header.loopType != sds::kLoopForward) Problem("alternating SDS loop kept as a forward loop");
        m_incoming.loopControl = 0;
        m_incoming.loopStart = header.loopStart;
        m_incoming.loopEnd = header.loopEnd;
    }
    m_incoming.words.reserve(std::min<size_t>(header.length, size_t(1) << 22));
    m_incomingPackets = 0;
    m_nakSpent = false;
    if (!m_config.midi.sdsOpenLoop)
        Send(sds::EncodeHandshake(sds::kAck, uint8_t(m_config.midi.deviceNumber), 0));
}

void CEmulatedMidiSide::OnDataPacket(const std::vector<uint8_t>& m) {
    if (m_sds != SdsPhase::Receiving) {
        Problem("SDS data packet with no dump header ignored");
        return;
    }
    sds::DataPacket packet;
    const uint8_t n = uint8_t(m_config.midi.deviceNumber);
    const bool handshakes = !m_config.midi.sdsOpenLoop;
    const uint8_t expected = uint8_t(m_incomingPackets & 0x7F);
    const bool nakFault = m_incomingPackets == m_config.midi.sdsNakPacket && !m_nakSpent;
    if (!sds::DecodeDataPacket(m, packet) || !packet.checksumOk || packet.packet != expected || nakFault) {
        if (nakFault) m_nakSpent = true;
        if (!nakFault) Problem("SDS data packet " + std::to_string(m_incomingPackets) + " bad: NAK");
        if (handshakes) Send(sds::EncodeHandshake(sds::kNak, n, expected));
        return;
    }
    int16_t words[40];
    sds::UnpackWords16(packet.data, 40, words);
    const size_t room = size_t(m_incoming.length) - m_incoming.words.size();
    m_incoming.words.insert(m_incoming.words.end(), words, words + std::min<size_t>(room, 40));
    ++m_incomingPackets;
    m_incoming.packets = m_incomingPackets;
    if (handshakes) Send(sds::EncodeHandshake(sds::kAck, n, packet.packet));
    if (m_incoming.words.size() >= m_incoming.length) FinishReceived();
}

void CEmulatedMidiSide::FinishReceived() {
    m_sds = SdsPhase::Idle;
    if (m_onReplace) m_onReplace(m_incoming.number);
    std::erase_if(m_stored, [&](const EmulatedSample& s) { return s.number == m_incoming.number; });
    m_stored.push_back(std::move(m_incoming));
    std::sort(m_stored.begin(), m_stored.end(),
              [](const EmulatedSample& a, const EmulatedSample& b) { return a.number < b.number; });
    m_incoming = EmulatedSample{};
}

void CEmulatedMidiSide::OnDumpRequest(uint16_t number) {
    if (number > kMaxSentNumber) return; // outside what it sends: ignored, as the standard says
    const EmulatedSample* found = nullptr;
    for (const auto& s : m_stored)
        if (s.number == uint32_t(number) + 1) found = &s;
    // A sample a memory folder keeps is read from its file now.
    std::vector<int16_t> kept;
    const std::vector<int16_t>* words = found != nullptr ? &found->words : nullptr;
    if (found != nullptr && found->wordsPending) {
        EmulatedSample copy = *found;
        std::string why;
        if (!copy.ReadWords(why)) {
            Problem(why);
            return;
        }
        kept = std::move(copy.words);
        words = &kept;
    }
    // No sample there: no reply at all.
    if (found == nullptr || found->channels != 1 || words->empty()) {
        if (found != nullptr) Problem("SDS dump of a stereo sample is not emulated");
        return;
    }
    sds::DumpHeader header;
    header.channel = uint8_t(m_config.midi.deviceNumber);
    header.sample = number;
    header.bits = 16;
    header.periodNs = std::min<uint32_t>(found->period, sds::kMax21);
    header.length = uint32_t(std::min<size_t>(words->size(), sds::kMax21));
    const bool looped = found->loopControl != 1 && found->loopEnd < header.length;
    header.loopType = looped ? sds::kLoopForward : sds::kLoopOff;
    header.loopStart = looped ? found->loopStart : 0;
    header.loopEnd = looped ? found->loopEnd : header.length - 1;
    m_outgoing.assign(words->begin(), words->begin() + std::ptrdiff_t(header.length));
    m_outgoingPackets = uint32_t((m_outgoing.size() + 39) / 40);
    m_nextOutgoing = 0;
    m_held = false;
    m_sds = SdsPhase::Sending;
    Send(sds::EncodeDumpHeader(header));
    if (m_config.midi.sdsOpenLoop) {
        for (uint32_t i = 0; i < m_outgoingPackets; ++i)
            SendPacket(i);
        m_sds = SdsPhase::Idle;
    }
}

void CEmulatedMidiSide::SendPacket(uint32_t index) {
    uint8_t data[sds::kPacketData] = {};
    int16_t words[40] = {};
    const size_t first = size_t(index) * 40;
    const size_t count = std::min<size_t>(40, m_outgoing.size() - first);
    std::copy_n(m_outgoing.begin() + std::ptrdiff_t(first), count, words);
    sds::PackWords16(words, 40, data);
    Send(sds::EncodeDataPacket(uint8_t(m_config.midi.deviceNumber), uint8_t(index & 0x7F), data));
}

void CEmulatedMidiSide::OnHandshake(uint8_t kind, uint8_t packet) {
    if (m_sds == SdsPhase::Receiving && kind == sds::kCancel) {
        m_sds = SdsPhase::Idle;
        m_incoming = EmulatedSample{};
        return;
    }
    if (m_sds != SdsPhase::Sending) return;
    if (kind == sds::kCancel) {
        m_sds = SdsPhase::Idle;
        return;
    }
    if (kind == sds::kWait) {
        m_held = true;
        return;
    }
    m_held = false;
    if (kind == sds::kNak) {
        // The packet asked for again, if it is the last one sent.
        if (m_nextOutgoing > 0 && packet == uint8_t((m_nextOutgoing - 1) & 0x7F))
            SendPacket(m_nextOutgoing - 1);
        return;
    }
    if (m_nextOutgoing >= m_outgoingPackets) {
        m_sds = SdsPhase::Idle;
        return;
    }
    SendPacket(m_nextOutgoing++);
}

void CEmulatedMidiSide::OnLoopRequest(uint16_t number) {
    for (const auto& s : m_stored) {
        if (s.number != uint32_t(number) + 1 || s.loopControl == 1) continue;
        sds::LoopPoint loop;
        loop.channel = uint8_t(m_config.midi.deviceNumber);
        loop.sample = number;
        loop.loop = 0;
        loop.type = sds::kLoopForward;
        loop.start = s.loopStart;
        loop.end = s.loopEnd;
        Send(sds::EncodeLoopPoint(loop));
        return;
    }
}
