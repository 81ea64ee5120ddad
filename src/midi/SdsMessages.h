#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The MIDI Sample Dump Standard: Universal Non-Real-Time messages F0 7E cc <sub-ID> ... F7.
namespace sds {

inline constexpr uint8_t kDumpHeader = 0x01;
inline constexpr uint8_t kDataPacket = 0x02;
inline constexpr uint8_t kDumpRequest = 0x03;
inline constexpr uint8_t kLoopPoints = 0x05;
inline constexpr uint8_t kLoopTransmit = 0x01; // after kLoopPoints
inline constexpr uint8_t kLoopRequest = 0x02;
inline constexpr uint8_t kWait = 0x7C;
inline constexpr uint8_t kCancel = 0x7D;
inline constexpr uint8_t kNak = 0x7E;
inline constexpr uint8_t kAck = 0x7F;

inline constexpr size_t kPacketData = 120;
inline constexpr size_t kPacketSize = 127;
inline constexpr uint32_t kMax21 = 0x1FFFFF; // lengths and loop points are 21-bit fields
inline constexpr uint8_t kLoopForward = 0x00;
inline constexpr uint8_t kLoopAlternating = 0x01;
inline constexpr uint8_t kLoopOff = 0x7F;

struct DumpHeader {
    uint8_t channel = 0;
    uint16_t sample = 0; // 14 bits
    uint8_t bits = 16;   // significant bits per word, 8 to 28
    uint32_t periodNs = 0;
    uint32_t length = 0; // words
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // the loop's last word
    uint8_t loopType = kLoopOff;
};

std::vector<uint8_t> EncodeDumpHeader(const DumpHeader& header);
bool DecodeDumpHeader(const std::vector<uint8_t>& sysex, DumpHeader& out);

// 127 bytes; the checksum is the XOR of 7E, cc, 02, the packet number and the 120 data bytes.
std::vector<uint8_t> EncodeDataPacket(uint8_t channel, uint8_t packet, const uint8_t* data120);
struct DataPacket {
    uint8_t channel = 0;
    uint8_t packet = 0;
    bool checksumOk = false;
    const uint8_t* data = nullptr; // into the SysEx given, 120 bytes
};
bool DecodeDataPacket(const std::vector<uint8_t>& sysex, DataPacket& out);

// ACK, NAK, Cancel and Wait: F0 7E cc sub pp F7.
std::vector<uint8_t> EncodeHandshake(uint8_t kind, uint8_t channel, uint8_t packet);
bool DecodeHandshake(const std::vector<uint8_t>& sysex, uint8_t& kind, uint8_t& channel, uint8_t& packet);

std::vector<uint8_t> EncodeDumpRequest(uint8_t channel, uint16_t sample);
bool DecodeDumpRequest(const std::vector<uint8_t>& sysex, uint8_t& channel, uint16_t& sample);

struct LoopPoint {
    uint8_t channel = 0;
    uint16_t sample = 0;
    uint16_t loop = 0; // 0x3FFF (7F 7F): every loop
    uint8_t type = kLoopForward;
    uint32_t start = 0;
    uint32_t end = 0;
};
std::vector<uint8_t> EncodeLoopPoint(const LoopPoint& loop);
bool DecodeLoopRequest(const std::vector<uint8_t>& sysex, uint8_t& channel, uint16_t& sample, uint16_t& loop);

// Bytes per word: 7 bits each, the word left-justified.
size_t BytesPerWord(uint8_t bits);
// Words per packet of 120 bytes.
size_t WordsPerPacket(uint8_t bits);
// 16-bit signed words as offset binary (the lowest code the most negative value), 3 bytes each.
void PackWords16(const int16_t* words, size_t count, uint8_t* out);
void UnpackWords16(const uint8_t* in, size_t count, int16_t* words);

// Seconds the MIDI line (31250 baud, 10 bits a byte) needs for the packets of `words` words of `bits`,
// with `pauseMs` after each packet (open loop) and a dump header.
double TransferSeconds(uint64_t words, uint8_t bits, int pauseMs);

} // namespace sds
