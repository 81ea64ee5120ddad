#include "midi/SdsMessages.h"

namespace sds {

namespace {

void Put14(std::vector<uint8_t>& m, uint32_t v) {
    m.push_back(uint8_t(v & 0x7F));
    m.push_back(uint8_t((v >> 7) & 0x7F));
}
void Put21(std::vector<uint8_t>& m, uint32_t v) {
    Put14(m, v);
    m.push_back(uint8_t((v >> 14) & 0x7F));
}
uint32_t Get14(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 7);
}
uint32_t Get21(const uint8_t* p) {
    return Get14(p) | (uint32_t(p[2]) << 14);
}

// F0 7E cc sub ... F7 of exactly `size` bytes with data bytes only inside.
bool Universal(const std::vector<uint8_t>& m, size_t size, uint8_t sub) {
    if (m.size() != size || m.front() != 0xF0 || m.back() != 0xF7 || m[1] != 0x7E || m[3] != sub)
        return false;
    for (size_t i = 1; i + 1 < m.size(); ++i)
        if (m[i] & 0x80) return false;
    return true;
}

std::vector<uint8_t> Start(uint8_t channel, uint8_t sub) {
    return {0xF0, 0x7E, uint8_t(channel & 0x7F), sub};
}

} // namespace

std::vector<uint8_t> EncodeDumpHeader(const DumpHeader& h) {
    std::vector<uint8_t> m = Start(h.channel, kDumpHeader);
    Put14(m, h.sample);
    m.push_back(uint8_t(h.bits & 0x7F));
    Put21(m, h.periodNs);
    Put21(m, h.length);
    Put21(m, h.loopStart);
    Put21(m, h.loopEnd);
    m.push_back(uint8_t(h.loopType & 0x7F));
    m.push_back(0xF7);
    return m;
}

bool DecodeDumpHeader(const std::vector<uint8_t>& m, DumpHeader& out) {
    out = DumpHeader{};
    if (!Universal(m, 21, kDumpHeader)) return false;
    out.channel = m[2];
    out.sample = uint16_t(Get14(&m[4]));
    out.bits = m[6];
    out.periodNs = Get21(&m[7]);
    out.length = Get21(&m[10]);
    out.loopStart = Get21(&m[13]);
    out.loopEnd = Get21(&m[16]);
    out.loopType = m[19];
    return true;
}

std::vector<uint8_t> EncodeDataPacket(uint8_t channel, uint8_t packet, const uint8_t* data120) {
    std::vector<uint8_t> m = Start(channel, kDataPacket);
    m.push_back(uint8_t(packet & 0x7F));
    uint8_t sum = uint8_t(0x7E ^ m[2] ^ kDataPacket ^ m[4]);
    for (size_t i = 0; i < kPacketData; ++i) {
        m.push_back(uint8_t(data120[i] & 0x7F));
        sum ^= m.back();
    }
    m.push_back(uint8_t(sum & 0x7F));
    m.push_back(0xF7);
    return m;
}

bool DecodeDataPacket(const std::vector<uint8_t>& m, DataPacket& out) {
    out = DataPacket{};
    if (!Universal(m, kPacketSize, kDataPacket)) return false;
    out.channel = m[2];
    out.packet = m[4];
    uint8_t sum = 0;
    for (size_t i = 1; i < 5 + kPacketData; ++i)
        sum ^= m[i];
    out.checksumOk = (sum & 0x7F) == m[5 + kPacketData];
    out.data = &m[5];
    return true;
}

std::vector<uint8_t> EncodeHandshake(uint8_t kind, uint8_t channel, uint8_t packet) {
    std::vector<uint8_t> m = Start(channel, kind);
    m.push_back(uint8_t(packet & 0x7F));
    m.push_back(0xF7);
    return m;
}

bool DecodeHandshake(const std::vector<uint8_t>& m, uint8_t& kind, uint8_t& channel, uint8_t& packet) {
    if (m.size() != 6 || m[3] < kWait) return false;
    if (!Universal(m, 6, m[3])) return false;
    kind = m[3];
    channel = m[2];
    packet = m[4];
    return true;
}

std::vector<uint8_t> EncodeDumpRequest(uint8_t channel, uint16_t sample) {
    std::vector<uint8_t> m = Start(channel, kDumpRequest);
    Put14(m, sample);
    m.push_back(0xF7);
    return m;
}

bool DecodeDumpRequest(const std::vector<uint8_t>& m, uint8_t& channel, uint16_t& sample) {
    if (!Universal(m, 7, kDumpRequest)) return false;
    channel = m[2];
    sample = uint16_t(Get14(&m[4]));
    return true;
}

std::vector<uint8_t> EncodeLoopPoint(const LoopPoint& l) {
    std::vector<uint8_t> m = Start(l.channel, kLoopPoints);
    m.push_back(kLoopTransmit);
    Put14(m, l.sample);
    Put14(m, l.loop);
    m.push_back(uint8_t(l.type & 0x7F));
    Put21(m, l.start);
    Put21(m, l.end);
    m.push_back(0xF7);
    return m;
}

bool DecodeLoopRequest(const std::vector<uint8_t>& m, uint8_t& channel, uint16_t& sample, uint16_t& loop) {
    if (!Universal(m, 10, kLoopPoints) || m[4] != kLoopRequest) return false;
    channel = m[2];
    sample = uint16_t(Get14(&m[5]));
    loop = uint16_t(Get14(&m[7]));
    return true;
}

size_t BytesPerWord(uint8_t bits) {
    return (size_t(bits) + 6) / 7;
}

size_t WordsPerPacket(uint8_t bits) {
    const size_t per = BytesPerWord(bits);
    return per == 0 ? 0 : kPacketData / per;
}

void PackWords16(const int16_t* words, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const auto u = uint16_t(uint16_t(words[i]) ^ 0x8000u);
        out[3 * i] = uint8_t((u >> 9) & 0x7F);
        out[3 * i + 1] = uint8_t((u >> 2) & 0x7F);
        out[3 * i + 2] = uint8_t((u << 5) & 0x60);
    }
}

void UnpackWords16(const uint8_t* in, size_t count, int16_t* words) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = (uint32_t(in[3 * i] & 0x7F) << 9) | (uint32_t(in[3 * i + 1] & 0x7F) << 2) |
                           (uint32_t(in[3 * i + 2] & 0x60) >> 5);
        words[i] = int16_t(uint16_t(u ^ 0x8000u));
    }
}

double TransferSeconds(uint64_t words, uint8_t bits, int pauseMs) {
    const size_t per = WordsPerPacket(bits);
    if (per == 0) return 0.0;
    const uint64_t packets = (words + per - 1) / per;
    constexpr double kBytesPerSecond = 31250.0 / 10.0;
    return (double(packets) * double(kPacketSize) + 21.0) / kBytesPerSecond +
           double(packets) * pauseMs / 1000.0;
}

} // namespace sds
