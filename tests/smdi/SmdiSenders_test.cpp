// The bytes and CDBs of the messages Kestrova sends.
#include <gtest/gtest.h>

#include "RecordingDriver.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SmdiSenders, MasterIdentify) {
    RecordingPort p;
    EXPECT_EQ(SendMasterIdentify(p.port), SS_COMP);
    ASSERT_EQ(p.driver->sends.size(), 1u);
    const Bytes message = {
        0x53, 0x4D, 0x44, 0x49, // "SMDI"
        0x00, 0x01,             // Master Identify
        0x00, 0x00,             // sub-ID
        0x00, 0x00, 0x00,       // additional length 0
    };
    EXPECT_EQ(p.driver->sends[0].data, message);
    EXPECT_EQ(p.driver->sends[0].cdb, (Bytes{0x0A, 0x00, 0x00, 0x00, 0x0B, 0x00}));
}

TEST(SmdiSenders, SampleHeaderForAbc) {
    RecordingPort p;
    EXPECT_EQ(SendSampleHeader(p.port, 1, 16, 1, 22675, 1000, 0, 1000, 1, 60, 0, 3, "abc"), SS_COMP);
    const Bytes message = {
        0x53, 0x4D, 0x44, 0x49, // "SMDI"
        0x01, 0x21, 0x00, 0x00, // Sample Header
        0x00, 0x00, 0x1E,       // additional length 30 = 27 + 3
        0x00, 0x00, 0x01,       // sample 1
        0x10,                   // 16 bits per word
        0x01,                   // 1 channel
        0x00, 0x58, 0x93,       // period 22675 ns
        0x00, 0x00, 0x03, 0xE8, // 1000 words
        0x00, 0x00, 0x00, 0x00, // loop start 0
        0x00, 0x00, 0x03, 0xE8, // loop end 1000
        0x01,                   // loop control 1
        0x3C, 0x00,             // key 60 in byte 32, byte 33 zero
        0x00, 0x00,             // pitch fraction 0
        0x03, 'a',  'b',  'c',  // name
        0x00,                   // zero after the name
    };
    ASSERT_EQ(p.driver->sends.size(), 1u);
    EXPECT_EQ(p.driver->sends[0].data, message);
    EXPECT_EQ(p.driver->sends[0].cdb, (Bytes{0x0A, 0x00, 0x00, 0x00, 0x29, 0x00}));
}

TEST(SmdiSenders, SampleHeaderNameLengths) {
    struct Case {
        const char* name;
        uint8_t nameLength;
        size_t total;     // bytes in all
        uint8_t sentName; // byte 36
    } cases[] = {
        {"0123456789abcdef", 16, 54, 16},
        {"0123456789abcdefXYZ", 19, 54, 16}, // cut to 16
        {"", 0, 38, 0},
        {"ab", 10, 40, 2}, // never beyond the caller's text
        {nullptr, 5, 38, 0},
    };
    for (const auto& c : cases) {
        RecordingPort p;
        SendSampleHeader(p.port, 2, 16, 2, 20833, 10, 0, 10, 0, 0x1FF, 0xABCDEF, c.nameLength, c.name);
        const Bytes& sent = p.driver->sends.at(0).data;
        ASSERT_EQ(sent.size(), c.total) << c.nameLength;
        EXPECT_EQ(sent[10], uint8_t(c.total - 11)) << "additional length 27 + n";
        EXPECT_EQ(sent[36], c.sentName);
        EXPECT_EQ(sent.back(), 0x00);
        EXPECT_EQ(sent[32], 0xFF) << "low 8 bits of the pitch integer";
        EXPECT_EQ(sent[33], 0x00);
        EXPECT_EQ(sent[34], 0xCD) << "low 16 bits of the fraction";
        EXPECT_EQ(sent[35], 0xEF);
        EXPECT_EQ(p.driver->sends[0].cdb[4], c.total);
    }
}

TEST(SmdiSenders, BeginSampleTransfer) {
    RecordingPort p;
    SendBeginSampleTransfer(p.port, 2, 4096);
    const Bytes message = {
        0x53, 0x4D, 0x44, 0x49, 0x01, 0x22, 0x00, 0x00, // "SMDI", Begin Sample Transfer
        0x00, 0x00, 0x06,                               // additional length 6
        0x00, 0x00, 0x02,                               // sample 2
        0x00, 0x10, 0x00,                               // packet length 4096
    };
    EXPECT_EQ(p.driver->sends.at(0).data, message);
    EXPECT_EQ(p.driver->sends[0].cdb, (Bytes{0x0A, 0x00, 0x00, 0x00, 0x11, 0x00}));
}

TEST(SmdiSenders, SendersReturnTheRequestStatus) {
    RecordingPort p;
    p.driver->sendStatus = 2;
    EXPECT_EQ(SendMasterIdentify(p.port), SS_ERR);
    EXPECT_EQ(SendBeginSampleTransfer(p.port, 1, 2048), SS_ERR);
    p.port.m_target = 6; // nobody there
    EXPECT_EQ(SendMasterIdentify(p.port), SS_NO_DEVICE);
}

// The file's little-endian words 0x0100 + i.
Bytes FileWords(uint32_t count) {
    Bytes bytes;
    for (uint32_t i = 0; i < count; ++i) {
        bytes.push_back(uint8_t(i));
        // Carries i beyond 255 into the high byte: word 300 is stored as 0x2C, 0x02, which reads
        // as 0x022C.
        bytes.push_back(uint8_t(0x01 + (i >> 8)));
    }
    return bytes;
}

// Sends data packets until the word index reaches the count; returns the packets' messages.
std::vector<Bytes> SendAll(RecordingPort& p, uint32_t packetLength, const Bytes& file, uint32_t wordCount,
                           uint8_t pad) {
    uint32_t w = 0;
    bool high = true;
    for (uint32_t k = 0; w < wordCount && k < 100000; ++k)
        EXPECT_EQ(SendDataPacket(p.port, k, packetLength, w, pad, file.data(), wordCount, high), SS_COMP);
    EXPECT_TRUE(high);
    std::vector<Bytes> packets;
    for (auto& sent : p.driver->sends)
        packets.push_back(sent.data);
    return packets;
}

TEST(SmdiSenders, DataPacketInTheMiddleOfALongSample) {
    RecordingPort p;
    const Bytes file = FileWords(5000);
    uint32_t w = 100;
    bool high = true;
    SendDataPacket(p.port, 7, 4096, w, 0, file.data(), 5000, high);
    const Bytes& sent = p.driver->sends.at(0).data;
    ASSERT_EQ(sent.size(), 4094u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 14),
              (Bytes{0x53, 0x4D, 0x44, 0x49, 0x01, 0x10, 0x00, 0x00, // "SMDI", Data Packet
                     0x00, 0x0F, 0xF3,                               // additional length 4083
                     0x00, 0x00, 0x07}));                            // packet 7
    EXPECT_EQ(sent[14], 0x01);                                       // word 100 = 0x0164, high byte first
    EXPECT_EQ(sent[15], 0x64);
    EXPECT_EQ(w, 2140u); // 2040 words
    EXPECT_TRUE(high);
    EXPECT_EQ(p.driver->sends[0].cdb, (Bytes{0x0A, 0x00, 0x00, 0x0F, 0xFE, 0x00}));
}

TEST(SmdiSenders, DataPacketSplitsAWordAcrossPackets) {
    RecordingPort p;
    const Bytes file = {0x34, 0x12}; // one word 0x1234 as the file holds it
    // 17 - 16 leaves one data byte per packet, so the high byte 0x12 goes out alone and 0x34
    // follows in packet 1.
    auto packets = SendAll(p, 17, file, 1, 0);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0],
              (Bytes{'S', 'M', 'D', 'I', 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x12}));
    EXPECT_EQ(packets[1],
              (Bytes{'S', 'M', 'D', 'I', 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x34}));
}

TEST(SmdiSenders, PadWordsAreSentAsZeros) {
    RecordingPort p;
    const Bytes file = FileWords(6); // the last 4 of the 10 words are the zero tail, not in the file
    // The word count includes the padding: 10 words, of which the sender may read only the first 6
    // from the file.
    auto packets = SendAll(p, 2048, file, 10, 4);
    ASSERT_EQ(packets.size(), 1u);
    const Bytes data(packets[0].begin() + 14, packets[0].end());
    EXPECT_EQ(data,
              (Bytes{0x01, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01, 0x04, 0x01, 0x05, // words 0-5
                     0,    0,    0,    0,    0,    0,    0,    0}));                         // four zeros
}

TEST(SmdiSenders, DataPacketsCarryEveryWordOnceWithinThePacketLength) {
    // The lengths give odd and even data sizes. With 4097 a packet holds 4081 bytes, so 4081
    // words, or 8162 bytes, fill exactly two packets and the word at the border is split. In the
    // last row the only word is padding and the file is empty.
    struct Case {
        uint32_t packetLength, words;
        uint8_t pad;
    } cases[] = {{17, 5, 0},      {18, 7, 2},      {19, 9, 0}, {2048, 3000, 8},
                 {4096, 2040, 0}, {4097, 4081, 4}, {31, 1, 1}};
    for (const auto& c : cases) {
        RecordingPort p;
        const Bytes file = FileWords(c.words - c.pad);
        auto packets = SendAll(p, c.packetLength, file, c.words, c.pad);
        Bytes stream;
        for (size_t k = 0; k < packets.size(); ++k) {
            const Bytes& m = packets[k];
            // The largest message is 14 + (length - 16) bytes, two below the packet length. The
            // next check demands at least one data byte, so no empty packet is sent.
            ASSERT_LE(m.size(), c.packetLength - 2);
            ASSERT_GE(m.size(), 15u);
            EXPECT_EQ(uint32_t(m[8] << 16 | m[9] << 8 | m[10]), m.size() - 11);
            EXPECT_EQ(uint32_t(m[11] << 16 | m[12] << 8 | m[13]), k);
            // Joining the data without the 14 leading bytes gives one stream in which words split
            // between packets are whole again.
            stream.insert(stream.end(), m.begin() + 14, m.end());
        }
        ASSERT_EQ(stream.size(), size_t(c.words) * 2) << c.packetLength;
        for (size_t i = 0; i < c.words; ++i) {
            // Reads the file low byte first, while the stream below is read high byte first; words
            // in the pad tail must be zero.
            const uint16_t expected = i < c.words - c.pad ? uint16_t(file[2 * i] | file[2 * i + 1] << 8) : 0;
            ASSERT_EQ(uint16_t(stream[2 * i] << 8 | stream[2 * i + 1]), expected) << i;
        }
    }
}

TEST(SmdiSenders, DataPacketRefusesALengthThatCannotHoldOneByte) {
    const Bytes file = FileWords(4);
    for (uint32_t length : {0u, 2u, 16u, 0x1000000u}) {
        RecordingPort p;
        uint32_t w = 0;
        bool high = true;
        EXPECT_EQ(SendDataPacket(p.port, 0, length, w, 0, file.data(), 4, high), SS_SMDI_NOT_SENT) << length;
        EXPECT_TRUE(p.driver->sends.empty());
        EXPECT_EQ(w, 0u);
        EXPECT_FALSE(p.port.LastErrorText().empty());
    }
    // More pad words than words, or no data at all: zeros, never a read outside the data.
    RecordingPort p;
    uint32_t w = 0;
    bool high = true;
    EXPECT_EQ(SendDataPacket(p.port, 0, 2048, w, 9, nullptr, 4, high), SS_COMP);
    EXPECT_EQ(p.driver->sends.at(0).data.size(), 22u);
    EXPECT_EQ(w, 4u);
}

} // namespace
