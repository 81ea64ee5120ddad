#include <gtest/gtest.h>

#include <cmath>

#include "midi/SdsMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SdsMessages, DumpHeaderFieldsAreSevenBitLsbFirst) {
    sds::DumpHeader h;
    h.channel = 0;
    h.sample = 300; // 0x12C
    h.bits = 16;
    h.periodNs = 22676; // 44.1 kHz
    h.length = 44100;
    h.loopStart = 1000;
    h.loopEnd = 44099;
    h.loopType = sds::kLoopForward;
    const Bytes expected = {0xF0, 0x7E, 0x00, 0x01, // dump header, channel 0
                            0x2C, 0x02,             // sample 300
                            0x10,                   // 16 bits
                            0x14, 0x31, 0x01,       // 22676 ns
                            0x44, 0x58, 0x02,       // 44100 words
                            0x68, 0x07, 0x00,       // loop start 1000
                            0x43, 0x58, 0x02,       // loop end 44099
                            0x00,                   // forward
                            0xF7};
    EXPECT_EQ(sds::EncodeDumpHeader(h), expected);
    sds::DumpHeader back;
    ASSERT_TRUE(sds::DecodeDumpHeader(expected, back));
    EXPECT_EQ(back.sample, 300);
    EXPECT_EQ(back.periodNs, 22676u);
    EXPECT_EQ(back.length, 44100u);
    EXPECT_EQ(back.loopStart, 1000u);
    EXPECT_EQ(back.loopEnd, 44099u);
    EXPECT_EQ(back.loopType, 0);
}

TEST(SdsMessages, DataPacketCarriesAChecksumOverItsBody) {
    uint8_t data[120] = {};
    data[0] = 0x7F;
    data[119] = 0x01;
    const Bytes m = sds::EncodeDataPacket(2, 0x05, data);
    ASSERT_EQ(m.size(), 127u);
    EXPECT_EQ((Bytes{m.begin(), m.begin() + 5}), (Bytes{0xF0, 0x7E, 0x02, 0x02, 0x05}));
    // 7E ^ 02 ^ 02 ^ 05 ^ 7F ^ 01
    EXPECT_EQ(m[125], uint8_t(0x7E ^ 0x02 ^ 0x02 ^ 0x05 ^ 0x7F ^ 0x01));
    EXPECT_EQ(m[126], 0xF7);
    sds::DataPacket p;
    ASSERT_TRUE(sds::DecodeDataPacket(m, p));
    EXPECT_TRUE(p.checksumOk);
    EXPECT_EQ(p.packet, 5);
    Bytes broken = m;
    broken[60] ^= 0x01;
    ASSERT_TRUE(sds::DecodeDataPacket(broken, p));
    EXPECT_FALSE(p.checksumOk);
    broken.pop_back();
    EXPECT_FALSE(sds::DecodeDataPacket(broken, p));
}

TEST(SdsMessages, HandshakesRequestsAndLoopPoints) {
    struct Case {
        Bytes encoded;
        Bytes expected;
    };
    sds::LoopPoint loop;
    loop.channel = 1;
    loop.sample = 2;
    loop.loop = 0;
    loop.type = sds::kLoopForward;
    loop.start = 0x4000;
    loop.end = 0x1FFFFF;
    const Case cases[] = {
        {sds::EncodeHandshake(sds::kAck, 0, 3), {0xF0, 0x7E, 0x00, 0x7F, 0x03, 0xF7}},
        {sds::EncodeHandshake(sds::kNak, 0, 3), {0xF0, 0x7E, 0x00, 0x7E, 0x03, 0xF7}},
        {sds::EncodeHandshake(sds::kCancel, 0, 3), {0xF0, 0x7E, 0x00, 0x7D, 0x03, 0xF7}},
        {sds::EncodeHandshake(sds::kWait, 0, 3), {0xF0, 0x7E, 0x00, 0x7C, 0x03, 0xF7}},
        {sds::EncodeDumpRequest(0, 1024), {0xF0, 0x7E, 0x00, 0x03, 0x00, 0x08, 0xF7}},
        {sds::EncodeLoopPoint(loop),
         {0xF0, 0x7E, 0x01, 0x05, 0x01, // loop point transmission
          0x02, 0x00, 0x00, 0x00,       // sample 2, loop 0
          0x00,                         // forward
          0x00, 0x00, 0x01,             // start 0x4000
          0x7F, 0x7F, 0x7F, 0xF7}},     // end 0x1FFFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.encoded, c.expected);
    uint8_t kind = 0, channel = 0, packet = 0;
    ASSERT_TRUE(sds::DecodeHandshake(cases[2].expected, kind, channel, packet));
    EXPECT_EQ(kind, sds::kCancel);
    uint16_t sample = 0;
    ASSERT_TRUE(sds::DecodeDumpRequest(cases[4].expected, channel, sample));
    EXPECT_EQ(sample, 1024);
    // A loop request for every loop of sample 5, as the emulated sampler reads it.
    uint16_t loopNumber = 0;
    ASSERT_TRUE(sds::DecodeLoopRequest({0xF0, 0x7E, 0x00, 0x05, 0x02, 0x05, 0x00, 0x7F, 0x7F, 0xF7}, channel,
                                       sample, loopNumber));
    EXPECT_EQ(sample, 5);
    EXPECT_EQ(loopNumber, 0x3FFF);
}

TEST(SdsMessages, SixteenBitWordsAreOffsetBinaryLeftJustified) {
    struct Case {
        int16_t word;
        uint8_t bytes[3];
    };
    const Case cases[] = {
        {-32768, {0x00, 0x00, 0x00}}, // the lowest code is the most negative value
        {0, {0x40, 0x00, 0x00}},      {32767, {0x7F, 0x7F, 0x60}},
        {-1, {0x3F, 0x7F, 0x60}},     {1, {0x40, 0x00, 0x20}},
    };
    for (const auto& c : cases) {
        uint8_t out[3];
        sds::PackWords16(&c.word, 1, out);
        EXPECT_EQ(Bytes(out, out + 3), Bytes(c.bytes, c.bytes + 3)) << c.word;
        int16_t back = 0;
        sds::UnpackWords16(c.bytes, 1, &back);
        EXPECT_EQ(back, c.word);
    }
    EXPECT_EQ(sds::WordsPerPacket(16), 40u);
    EXPECT_EQ(sds::WordsPerPacket(8), 60u);
    EXPECT_EQ(sds::WordsPerPacket(24), 30u);
    // About 45 s for a second of 44.1 kHz mono audio.
    EXPECT_NEAR(sds::TransferSeconds(44100, 16, 0), 44.8, 0.2);
}

} // namespace
