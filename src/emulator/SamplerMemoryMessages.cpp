// The memory procedures of the emulated sampler: a sample's header asked for, the sample sent to the
// host packet by packet, and renaming. Delete Sample is answered in SamplerMessages.cpp.
#include <algorithm>

#include "emulator/CEmulatedSampler.h"
#include "emulator/SmdiWire.h"

using namespace smdiwire;

// Sets the rejection itself, so a caller that gets null just returns 0. Valid numbers run from 1
// to m_config.sampleNumbers, and that range is tested first so that a number out of range and an
// empty one get different codes. The pointer leads into m_stored and is no longer valid once that
// vector grows or loses an element.
const EmulatedSample* CEmulatedSampler::StoredOrReject(uint32_t number, const char* what) {
    if (number == 0 || number > m_config.sampleNumbers) {
        Reject(0x0020, 0x0000, std::string(what) + " for " + std::to_string(number) + ", out of range");
        return nullptr;
    }
    auto it = std::find_if(m_stored.begin(), m_stored.end(),
                           [&](const EmulatedSample& s) { return s.number == number; });
    if (it == m_stored.end()) {
        Reject(0x0020, 0x0002, std::string(what) + " for " + std::to_string(number) + ", which is empty");
        return nullptr;
    }
    return &*it;
}

uint8_t CEmulatedSampler::OnSampleHeaderRequest(const uint8_t* m, uint32_t length) {
    m_phase = Phase::Idle;
    if (length != 14) {
        Problem("Sample Header Request of " + std::to_string(length) + " bytes (14)");
        return kAscWrongLength;
    }
    const EmulatedSample* stored = StoredOrReject(GetBe24(m + 11), "Sample Header Request");
    if (stored == nullptr) return 0;
    const EmulatedSample& s = *stored;
    // The header tells what is held: a sample that lost its tail is that much shorter.
    const uint32_t frames = s.Frames();
    const size_t n = std::min<size_t>(s.name.size(), 255);
    // The A-series form: a zero after the name.
    std::vector<uint8_t> body(26 + n + 1, 0);
    PutBe24(body.data(), s.number);
    body[3] = s.bits;
    body[4] = s.channels;
    PutBe24(body.data() + 5, s.period);
    PutBe32(body.data() + 8, frames);
    PutBe32(body.data() + 12, std::min(s.loopStart, frames));
    PutBe32(body.data() + 16, std::min(s.loopEnd, frames));
    body[20] = s.loopControl;
    body[21] = s.pitch;
    body[22] = 0;
    PutBe16(body.data() + 23, uint16_t(s.fraction));
    body[25] = uint8_t(n);
    for (size_t i = 0; i < n; ++i)
        body[26 + i] = uint8_t(s.name[i]);
    if (FindFault(FaultKind::Short, Kind::HeaderRequest, 0) != nullptr) body.resize(20);
    m_sending = EmulatedSample{};
    m_sending.number = s.number;
    m_sendReader.reset();
    m_phase = Phase::HeaderSent;
    SetReply(0x0121, 0x0000, body);
    return 0;
}

uint8_t CEmulatedSampler::OnBeginSending(uint32_t number, uint32_t packetLength) {
    m_phase = Phase::Idle;
    if (number != m_sending.number) {
        Reject(0x0022, 0x0001,
               "Begin Sample Transfer for " + std::to_string(number) + " after the header of " +
                   std::to_string(m_sending.number));
        return 0;
    }
    // Whole words per packet, never more than either side takes.
    const uint32_t length = std::min(packetLength, m_config.packetLength) & ~1u;
    if (length < 2) {
        Reject(0x0022, 0x0002, "packet length " + std::to_string(packetLength));
        return 0;
    }
    // Taken now, not with the header: a list asks for every header and receives none.
    for (const auto& s : m_stored)
        if (s.number == number) m_sending = s;
    // A kept sample is checked whole now, and its words are read packet by packet from where it is kept:
    // the memory stays as light as it was.
    m_sendReader.reset();
    m_sendWords = m_sending.words.size();
    if (m_sending.wordsPending && m_sending.stored) {
        std::string why;
        m_sendReader = m_sending.stored->Open(why);
        if (!m_sendReader) {
            Reject(0x0002, 0x0002, "sample " + std::to_string(number) + " cannot be read: " + why);
            return 0;
        }
        m_sendWords = uint64_t(m_sending.Frames()) * m_sending.channels;
    }
    m_sendPacketLength = length;
    m_sendNextPacket = 0;
    m_sendOffset = 0;
    m_sendEnded = false;
    m_phase = Phase::Sending;
    std::vector<uint8_t> body(6);
    PutBe24(body.data(), number);
    PutBe24(body.data() + 3, length);
    SetReply(0x0122, 0x0001, body);
    return 0;
}

uint8_t CEmulatedSampler::OnSendNextPacket(const uint8_t* m, uint32_t length) {
    if (length != 14) {
        Problem("Send Next Packet of " + std::to_string(length) + " bytes (14)");
        m_phase = Phase::Idle;
        return kAscWrongLength;
    }
    if (m_phase != Phase::Sending) {
        Reject(0x0002, 0x0002, "Send Next Packet outside a sample transfer");
        return 0;
    }
    const uint32_t packet = GetBe24(m + 11);
    const uint64_t total = m_sendWords * 2;
    if (m_sendEnded || m_sendOffset >= total) {
        // The data is all out (or the short fault ended it): the procedure is over.
        m_phase = Phase::Idle;
        if (m_sendEnded)
            SetReply(0x0104, 0x0000);
        else
            Reject(0x0002, 0x0002, "Send Next Packet " + std::to_string(packet) + " after the last data");
        return 0;
    }
    if (packet != m_sendNextPacket) {
        Reject(0x0011, 0x0000,
               "Send Next Packet " + std::to_string(packet) + " where " + std::to_string(m_sendNextPacket) +
                   " was due");
        return 0;
    }
    uint64_t count = std::min<uint64_t>(m_sendPacketLength, total - m_sendOffset);
    if (FindFault(FaultKind::Short, Kind::SendNextPacket, packet) != nullptr) {
        count = std::max<uint64_t>(count / 2, 1);
        m_sendEnded = true;
    }
    std::vector<uint8_t> body(3 + size_t(count));
    const bool wrong = FindFault(FaultKind::WrongPacket, Kind::SendNextPacket, packet) != nullptr;
    PutBe24(body.data(), wrong ? (packet + 1) & 0xFFFFFF : packet);
    // The packet's words: in memory, or read from where the sample is kept.
    const uint64_t firstWord = m_sendOffset / 2;
    const int16_t* words = m_sending.words.data();
    uint64_t base = 0;
    if (m_sendReader) {
        const size_t n = size_t((m_sendOffset + count - 1) / 2 - firstWord + 1);
        m_sendPiece.resize(n);
        if (!m_sendReader->Read(firstWord, n, m_sendPiece.data())) {
            m_phase = Phase::Idle;
            Reject(0x0002, 0x0002, "sample " + std::to_string(m_sending.number) + " could not be read on");
            return 0;
        }
        words = m_sendPiece.data();
        base = firstWord;
    }
    uint64_t i = 0;
    if ((m_sendOffset & 1) == 0) { // whole words, high byte first
        const int16_t* from = words + size_t(firstWord - base);
        for (; i + 1 < count; i += 2)
            PutBe16(body.data() + 3 + size_t(i), uint16_t(from[i / 2]));
    }
    for (; i < count; ++i) {
        const uint64_t at = m_sendOffset + i;
        const uint16_t word = uint16_t(words[size_t(at / 2 - base)]);
        body[3 + size_t(i)] = (at & 1) == 0 ? uint8_t(word >> 8) : uint8_t(word);
    }
    m_sendOffset += count;
    m_sendNextPacket = (m_sendNextPacket + 1) & 0xFFFFFF;
    // The last, shorter packet ends the procedure without End Of Procedure.
    if (m_sendOffset >= total) {
        m_phase = Phase::Idle;
        m_sendReader.reset(); // the kept file is closed again (a save may remove it)
    }
    if (m_sendEnded) m_phase = Phase::Sending;
    SetReply(0x0110, 0x0000, body);
    return 0;
}

uint8_t CEmulatedSampler::OnSampleName(const uint8_t* m, uint32_t length) {
    m_phase = Phase::Idle;
    if (length < 15 || length != 15u + m[14]) {
        Problem("Sample Name of " + std::to_string(length) + " bytes");
        return kAscWrongLength;
    }
    const uint32_t n = m[14];
    if (StoredOrReject(GetBe24(m + 11), "Sample Name") == nullptr) return 0;
    if (n > kSamplerNameLength) {
        Reject(0x0002, 0x0000, "name of " + std::to_string(n) + " characters (at most 16)");
        return 0;
    }
    std::string name;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = m[15 + i];
        name += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    for (auto& s : m_stored)
        if (s.number == GetBe24(m + 11)) s.name = name;
    SetReply(0x0104, 0x0000);
    return 0;
}
