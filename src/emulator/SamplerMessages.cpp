// The SMDI procedures of the emulated sampler: identification, receiving a sample, abort and delete.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "emulator/CEmulatedSampler.h"
#include "emulator/SmdiWire.h"

using namespace smdiwire;

namespace {

// Rates 2000 to 48001 Hz: the periods a sampler of this kind plays.
constexpr uint32_t kMinPeriod = 1000000000u / 48001u;
// Both limits are whole nanoseconds, rounded down: 20832 and 500000. The 20833 of 48000 Hz
// therefore passes.
constexpr uint32_t kMaxPeriod = 1000000000u / 2000u;
// 17 - 2 leaves 15 bytes: 11 of header, 3 of packet number and 1 of data. It also keeps the
// subtraction in OnDataPacket from wrapping below zero.
constexpr uint32_t kMinPacketLength = 17; // header, packet number and one data byte within length - 2

// Reads 16-bit words high byte first, so that a vector takes a packet's words in one insert.
class BigEndianWords {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int16_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const int16_t*;
    using reference = int16_t;

    BigEndianWords() = default;
    explicit BigEndianWords(const uint8_t* at) : m_at(at) {}
    int16_t operator*() const { return int16_t(uint16_t(GetBe16(m_at))); }
    BigEndianWords& operator++() {
        m_at += 2;
        return *this;
    }
    BigEndianWords operator++(int) {
        BigEndianWords before = *this;
        m_at += 2;
        return before;
    }
    bool operator==(const BigEndianWords& other) const { return m_at == other.m_at; }

  private:
    const uint8_t* m_at = nullptr;
};

// Works on a counted text and does not stop at a zero byte, so the result has exactly length
// characters; bytes from 0x80 up pass unchanged.
std::string Printable(const uint8_t* text, uint32_t length) {
    std::string name;
    for (uint32_t i = 0; i < length; ++i)
        name += (text[i] < 0x20 || text[i] == 0x7F) ? '?' : char(text[i]);
    return name;
}

} // namespace

uint8_t CEmulatedSampler::Dispatch(const uint8_t* message, uint32_t length) {
    const uint32_t code = GetBe32(message + 4);
    // Begin Sample Transfer must come in the very next exchange after the header.
    if (m_phase == Phase::HeaderAccepted && code != 0x01220000) m_phase = Phase::Idle;
    // A host that starts the next sample without ending this one (Abort Procedure) leaves it half-written.
    if (m_phase == Phase::Receiving && code == 0x01210000)
        Problem("Sample Header while sample " + std::to_string(m_current.number) + " is incomplete (" +
                std::to_string(m_receivedBytes) + " of " + std::to_string(m_expectedBytes) + " bytes)");
    // Any other message abandons a sample being received.
    if (m_phase == Phase::Receiving && code != 0x01100000) m_phase = Phase::Idle;
    // The same for a header just sent to the host, and a sample being sent to it.
    if (m_phase == Phase::HeaderSent && code != 0x01220000) m_phase = Phase::Idle;
    if (m_phase == Phase::Sending && code != 0x01030000) m_phase = Phase::Idle;
    switch (code) {
    case 0x00010000:
        return OnMasterIdentify(length);
    case 0x01210000:
        return OnSampleHeader(message, length);
    case 0x01220000:
        return OnBeginTransfer(message, length);
    case 0x01100000:
        return OnDataPacket(message, length);
    case 0x01050000:
        return OnAbort(length);
    case 0x01240000:
        return OnDeleteSample(message, length);
    case 0x01200000:
        return OnSampleHeaderRequest(message, length);
    case 0x01030000:
        return OnSendNextPacket(message, length);
    case 0x01230000:
        return OnSampleName(message, length);
    case 0x02000000:
        return OnTransmitMidi(message, length);
    default:
        Reject(0x0002, 0x0000,
               "message " + std::to_string(code >> 16) + "/" + std::to_string(code & 0xFFFF) +
                   " not supported");
        return 0;
    }
}

uint8_t CEmulatedSampler::OnMasterIdentify(uint32_t length) {
    if (length != kHeader) {
        Problem("Master Identify with a body");
        return kAscWrongLength;
    }
    m_phase = Phase::Idle;
    SetReply(0x0001, 0x0001);
    return 0;
}

uint8_t CEmulatedSampler::OnSampleHeader(const uint8_t* m, uint32_t length) {
    m_phase = Phase::Idle;
    if (length < 37) {
        Problem("Sample Header shorter than 37 bytes");
        return kAscWrongLength;
    }
    const uint32_t n = m[36];
    const uint32_t additional = length - kHeader;
    // The A-series form counts a zero after the name (27 + n); the published form has none (26 + n).
    if (additional != 27 + n && additional != 26 + n) {
        Problem("Sample Header additional length " + std::to_string(additional) + " for a name of " +
                std::to_string(n));
        return kAscWrongLength;
    }
    EmulatedSample s;
    s.number = GetBe24(m + 11);
    s.bits = m[14];
    s.channels = m[15];
    s.period = GetBe24(m + 16);
    s.length = GetBe32(m + 19);
    s.loopStart = GetBe32(m + 23);
    s.loopEnd = GetBe32(m + 27);
    s.loopControl = m[31];
    s.pitch = m[32];
    s.fraction = int16_t(GetBe16(m + 34));
    s.name = Printable(m + 37, n);

    const uint64_t bytes = uint64_t(s.length) * s.channels * 2;
    if (m_config.bulkProtect)
        Reject(0x0002, 0x0002, "bulk protect is on");
    else if (additional == 27 + n && m[37 + n] != 0)
        Reject(0x0002, 0x0000, "no zero byte after the name");
    // Real units take up to 16 characters; a longer name means the header is not what the host meant.
    else if (n > kSamplerNameLength)
        Reject(0x0002, 0x0000, "name of " + std::to_string(n) + " characters (at most 16)");
    else if (s.number == 0 || s.number > m_config.sampleNumbers)
        Reject(0x0020, 0x0000, "sample number " + std::to_string(s.number) + " out of range");
    else if (s.bits != 16)
        Reject(0x0020, 0x0006, "bits per word " + std::to_string(s.bits));
    else if (s.channels != 1 && s.channels != 2)
        Reject(0x0020, 0x0007, "channels " + std::to_string(s.channels));
    else if (s.period < kMinPeriod || s.period > kMaxPeriod)
        Reject(0x0002, 0x0000, "sample period " + std::to_string(s.period) + " ns");
    else if (s.length == 0)
        Reject(0x0002, 0x0000, "sample length 0");
    else if (bytes > m_config.memoryBytes)
        Reject(0x0020, 0x0004, std::to_string(bytes) + " bytes of sample");
    else if (s.loopStart > s.loopEnd || s.loopEnd > s.length)
        Reject(0x0002, 0x0000,
               "loop " + std::to_string(s.loopStart) + " to " + std::to_string(s.loopEnd) +
                   " outside a sample of " + std::to_string(s.length));
    else if (s.loopControl != 0 && s.loopControl != 1 && s.loopControl != 0x7F)
        Reject(0x0002, 0x0000, "loop control " + std::to_string(s.loopControl));
    else if (s.pitch > 127 || m[33] != 0)
        Reject(0x0002, 0x0000, "pitch bytes " + std::to_string(m[32]) + " " + std::to_string(m[33]));
    else {
        m_current = s;
        m_phase = Phase::HeaderAccepted;
        std::vector<uint8_t> body(6);
        PutBe24(body.data(), s.number);
        PutBe24(body.data() + 3, m_config.packetLength);
        SetReply(0x0122, 0x0001, body);
    }
    return 0;
}

uint8_t CEmulatedSampler::OnBeginTransfer(const uint8_t* m, uint32_t length) {
    if (length != 17) {
        Problem("Begin Sample Transfer of " + std::to_string(length) + " bytes (17)");
        m_phase = Phase::Idle;
        return kAscWrongLength;
    }
    const uint32_t number = GetBe24(m + 11);
    const uint32_t packetLength = GetBe24(m + 14);
    if (m_phase == Phase::HeaderSent) return OnBeginSending(number, packetLength);
    if (m_phase != Phase::HeaderAccepted || number != m_current.number) {
        m_phase = Phase::Idle;
        Reject(0x0022, 0x0001,
               "Begin Sample Transfer for " + std::to_string(number) +
                   " without its Sample Header just before");
        return 0;
    }
    if (packetLength < kMinPacketLength || packetLength > m_config.packetLength) {
        m_phase = Phase::Idle;
        Reject(0x0022, 0x0002,
               "packet length " + std::to_string(packetLength) + " (announced " +
                   std::to_string(m_config.packetLength) + ")");
        return 0;
    }
    // A sample already stored under this number is replaced once the transfer begins.
    ReleaseStored(number);
    std::erase_if(m_stored, [&](const EmulatedSample& s) { return s.number == number; });
    m_current.packetLength = packetLength;
    m_current.packets = 0;
    // The whole sample, as the header announced it (held to the memory's size there): the words are
    // stored where they arrive, never moved.
    m_current.words = std::vector<int16_t>();
    m_current.words.reserve(size_t(uint64_t(m_current.length) * m_current.channels));
    m_expectedBytes = uint64_t(m_current.length) * m_current.channels * 2;
    m_receivedBytes = 0;
    m_haveHighByte = false;
    m_nextPacket = 0;
    m_phase = Phase::Receiving;
    std::vector<uint8_t> body(3);
    PutBe24(body.data(), 0);
    SetReply(0x0103, 0x0000, body);
    return 0;
}

uint8_t CEmulatedSampler::OnDataPacket(const uint8_t* m, uint32_t length) {
    if (length < 15) {
        Problem("Data Packet without data");
        return kAscWrongLength;
    }
    if (m_phase != Phase::Receiving) {
        Reject(0x0002, 0x0002, "Data Packet outside a sample transfer");
        return 0;
    }
    const uint32_t number = GetBe24(m + 11);
    if (length > m_current.packetLength - 2) {
        Reject(0x0022, 0x0002,
               "Data Packet of " + std::to_string(length) + " bytes (at most " +
                   std::to_string(m_current.packetLength - 2) + ")");
        return 0;
    }
    if (number != m_nextPacket) {
        Reject(0x0011, 0x0000,
               "packet " + std::to_string(number) + " where " + std::to_string(m_nextPacket) +
                   " was asked for");
        return 0;
    }
    const uint32_t dataBytes = length - 14;
    if (m_receivedBytes + dataBytes > m_expectedBytes) {
        Reject(0x0002, 0x0002,
               "Data Packet " + std::to_string(number) + " runs " +
                   std::to_string(m_receivedBytes + dataBytes - m_expectedBytes) +
                   " bytes beyond the announced length");
        return 0;
    }
    // Words arrive high byte first; one may be split across two packets.
    uint32_t i = 0;
    if (m_haveHighByte && dataBytes > 0) {
        m_current.words.push_back(int16_t(uint16_t((m_highByte << 8) | m[14])));
        m_haveHighByte = false;
        i = 1;
    }
    const uint32_t pairs = (dataBytes - i) / 2;
    // Appended straight from the packet: no zero fill before the words are written.
    m_current.words.insert(m_current.words.end(), BigEndianWords(m + 14 + i),
                           BigEndianWords(m + 14 + i + size_t(2) * pairs));
    i += 2 * pairs;
    for (; i < dataBytes; ++i) {
        const uint8_t byte = m[14 + i];
        if (!m_haveHighByte) {
            m_highByte = byte;
            m_haveHighByte = true;
        } else {
            m_current.words.push_back(int16_t(uint16_t((m_highByte << 8) | byte)));
            m_haveHighByte = false;
        }
    }
    m_receivedBytes += dataBytes;
    ++m_current.packets;
    if (m_receivedBytes == m_expectedBytes) {
        FinishSample();
        SetReply(0x0104, 0x0000);
        return 0;
    }
    m_nextPacket = (m_nextPacket + 1) & 0xFFFFFF;
    std::vector<uint8_t> body(3);
    PutBe24(body.data(), m_nextPacket);
    SetReply(0x0103, 0x0000, body);
    return 0;
}

void CEmulatedSampler::FinishSample() {
    m_phase = Phase::Idle;
    EmulatedSample s = std::move(m_current);
    m_current = EmulatedSample{};
    const bool loopedWhole = s.loopControl == 0 && s.loopStart == 0 && uint64_t(s.loopEnd) + 1 >= s.length;
    if (m_config.quirkLose4 && !loopedWhole) {
        const uint32_t frames = s.length > 4 ? s.length - 4 : 0;
        s.words.resize(size_t(frames) * s.channels);
    }
    if (m_config.loopEndAfter && s.loopEnd > s.loopStart) --s.loopEnd;
    if (m_config.numberedNames) {
        char name[16];
        std::snprintf(name, sizeof name, "SMDI %05u", unsigned(s.number % 100000));
        s.name = name;
    }
    // The record of the transfer shares the words with the memory until the sample leaves it.
    std::vector<int16_t> words = std::move(s.words);
    m_received.push_back(s);
    m_wordsInMemory.push_back(true);
    s.words = std::move(words);
    m_stored.push_back(std::move(s));
}

// Answered the same way in any phase, even when nothing is under way. A sample that
// OnBeginTransfer erased to make room does not come back, so its number stays empty after the
// abort.
uint8_t CEmulatedSampler::OnAbort(uint32_t length) {
    if (length != kHeader) {
        Problem("Abort Procedure with a body");
        return kAscWrongLength;
    }
    // A half-received sample is dropped.
    m_phase = Phase::Idle;
    m_current = EmulatedSample{};
    SetReply(0x0100, 0x0000);
    return 0;
}

uint8_t CEmulatedSampler::OnDeleteSample(const uint8_t* m, uint32_t length) {
    if (length != 14) {
        Problem("Delete Sample of " + std::to_string(length) + " bytes (14)");
        return kAscWrongLength;
    }
    const uint32_t number = GetBe24(m + 11);
    if (StoredOrReject(number, "Delete Sample") == nullptr) return 0;
    ReleaseStored(number);
    std::erase_if(m_stored, [&](const EmulatedSample& s) { return s.number == number; });
    SetReply(0x0104, 0x0000);
    return 0;
}

uint8_t CEmulatedSampler::OnTransmitMidi(const uint8_t* m, uint32_t length) {
    // Nothing in the A-series documents says it takes this message: refused unless told otherwise.
    if (!m_config.midi.smdiMidi) {
        Reject(0x0002, 0x0000, "Transmit MIDI Message not supported");
        return 0;
    }
    if (length <= kHeader) {
        Problem("Transmit MIDI Message with no MIDI message");
        return kAscWrongLength;
    }
    // Read as feeding its MIDI parser; what that answers comes back in a Transmit MIDI Message of its own.
    m_midi->Receive(m + kHeader, length - kHeader);
    SetReply(0x0200, 0x0000, m_midi->TakeOutput());
    return 0;
}
