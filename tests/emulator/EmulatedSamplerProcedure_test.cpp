// The emulated sampler driven with hand-built messages: whole procedures and what it refuses.
#include <gtest/gtest.h>

#include "RawHost.h"
#include "midi/SdsMessages.h"

namespace {

// 1000 mono words 0x0102, 0x0304, ... as they travel: high byte first.
std::vector<uint8_t> WireWords(uint32_t count) {
    std::vector<uint8_t> bytes;
    // Word i is made of bytes 2i + 1 and 2i + 2, cut to 8 bits: word 0 is 01 02, word 127 is FF
    // 00, and then the pattern repeats.
    for (uint32_t i = 0; i < count; ++i) {
        bytes.push_back(uint8_t(2 * i + 1));
        bytes.push_back(uint8_t(2 * i + 2));
    }
    return bytes;
}

// One sampler at adapter 0, target 5, and a host on the same bus. Tests either call Open to reach
// the point where packet 0 is expected, or send headers themselves.
class SamplerProcedure : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(bus.Configure(description, error)) << error; }
    // Master Identify, Sample Header and Begin Sample Transfer for sample 1 of 1000 words.
    void Open(uint32_t packetLength) {
        ASSERT_EQ(host.Exchange(RawHost::Message(0x0001, 0x0000)).Code(), kSlaveIdentify);
        // The default header announces 1000 mono words, that is 2000 data bytes; tests count their
        // packets against this total.
        RawReply ack = host.Exchange(RawHost::Header(1));
        ASSERT_EQ(ack.Code(), kTransferAcknowledge);
        RawReply next = host.Exchange(RawHost::Begin(1, packetLength));
        ASSERT_EQ(next.Code(), kSendNextPacket);
        // Send Next Packet carries the number of the packet it asks for, starting at 0.
        ASSERT_EQ(next.Field24(11), 0u);
    }
    // The address has to agree with the description below, because the result is dereferenced
    // unchecked.
    CEmulatedSampler& Sampler() { return *bus.FindSampler(0, 5); }

    std::string description = "0:5=A3000";
    std::string error;
    CEmulatedBus bus;
    RawHost host{bus};
};

TEST_F(SamplerProcedure, TakesASampleInOddSizedPacketsWithASplitWord) {
    Open(2048);
    const std::vector<uint8_t> wire = WireWords(1000);
    // 1001 data bytes: the first packet ends with the high byte of word 500, the second carries its low byte.
    const size_t sizes[] = {1001, 1, 998};
    size_t offset = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        std::vector<uint8_t> part(wire.begin() + long(offset), wire.begin() + long(offset + sizes[k]));
        offset += sizes[k];
        RawReply reply = host.Exchange(RawHost::Packet(k, part));
        if (k < 2) {
            ASSERT_EQ(reply.Code(), kSendNextPacket) << k;
            // Each answer asks for the packet after the one just taken, even when that one ended
            // in the middle of a word.
            EXPECT_EQ(reply.Field24(11), k + 1);
        } else {
            ASSERT_EQ(reply.Code(), kEndOfProcedure);
        }
    }
    auto samples = Sampler().ReceivedSamples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].name, "abc");
    EXPECT_EQ(samples[0].pitch, 60);
    ASSERT_EQ(samples[0].words.size(), 1000u);
    EXPECT_EQ(samples[0].words[0], 0x0102);
    // The last word is built from 1999 and 2000 cut to 8 bits, 0xCF and 0xD0. Stored words are
    // signed, so both sides are compared as unsigned 16-bit values.
    EXPECT_EQ(uint16_t(samples[0].words[999]), uint16_t((uint8_t(1999) << 8) | uint8_t(2000)));
    EXPECT_TRUE(Sampler().Problems().empty());
}

TEST_F(SamplerProcedure, RefusesWhatARealSamplerWould) {
    Open(2048);
    const std::vector<uint8_t> data = WireWords(10);
    // Messages that are wrong while packet 0 is expected. 2033 data bytes plus the 14 before them
    // make 2047, one more than 2048 - 2. 2001 data bytes stay within the packet length but are one
    // more than the 2000 announced.
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        uint16_t code, subCode;
    } cases[] = {
        {"packet number out of sequence", RawHost::Packet(1, data), 0x0011, 0x0000},
        {"longer than the packet length - 2", RawHost::Packet(0, std::vector<uint8_t>(2047 - 14, 0)), 0x0022,
         0x0002},
        {"more data than the header announced", RawHost::Packet(0, std::vector<uint8_t>(2001, 0)), 0x0002,
         0x0002},
    };
    for (const auto& c : cases) {
        RawReply reply = host.Exchange(c.message);
        ASSERT_EQ(reply.Code(), kMessageReject) << c.what;
        // The three bytes from 11 on are the code and the high byte of the sub-code; the shift
        // leaves the code.
        EXPECT_EQ(reply.Field24(11) >> 8, c.code) << c.what;
    }
    // Still waiting for packet 0: a correct packet goes on.
    EXPECT_EQ(host.Exchange(RawHost::Packet(0, data)).Code(), kSendNextPacket);
    // A packet without a data byte is a length error at the SCSI level.
    RawReply empty{host.Send(RawHost::Packet(1, {})), {}};
    // The message was only sent, with no reply read, so the outcome is in the SCSI result and the
    // data part is left empty.
    EXPECT_TRUE(empty.Check(0x09, 0x86));
}

// Begin is accepted only directly after a header for the same number, and only with a packet
// length that fits: 2049 is above the 2048 acknowledged, and 16 is used up by the 14 bytes before
// the data and the 2 held back.
TEST_F(SamplerProcedure, BeginSampleTransferMustFollowItsHeader) {
    struct Case {
        const char* what;
        bool header;
        uint32_t number, packetLength;
        uint16_t code, subCode;
    } cases[] = {
        {"no header before", false, 1, 2048, 0x0022, 0x0001},
        {"another number", true, 2, 2048, 0x0022, 0x0001},
        {"above the announced length", true, 1, 2049, 0x0022, 0x0002},
        {"too short for a data byte", true, 1, 16, 0x0022, 0x0002},
    };
    for (const auto& c : cases) {
        // Rows about the number or length need a new header each time; the first row does without
        // one, and no earlier header exists in this test.
        if (c.header) {
            ASSERT_EQ(host.Exchange(RawHost::Header(1)).Code(), kTransferAcknowledge);
        }
        RawReply reply = host.Exchange(RawHost::Begin(c.number, c.packetLength));
        ASSERT_EQ(reply.Code(), kMessageReject) << c.what;
        EXPECT_EQ(reply.data[11] << 8 | reply.data[12], c.code) << c.what;
        EXPECT_EQ(reply.data[13] << 8 | reply.data[14], c.subCode) << c.what;
    }
    // Anything between header and Begin Sample Transfer breaks the pair.
    ASSERT_EQ(host.Exchange(RawHost::Header(1)).Code(), kTransferAcknowledge);
    // An identify is harmless in itself and is answered normally, yet the Begin after it is
    // refused.
    ASSERT_EQ(host.Exchange(RawHost::Message(0x0001, 0x0000)).Code(), kSlaveIdentify);
    EXPECT_EQ(host.Exchange(RawHost::Begin(1, 2048)).Code(), kMessageReject);
}

TEST_F(SamplerProcedure, ChecksEverySampleHeaderField) {
    // A header and the expected rejection. Periods are in nanoseconds, so 22675 is about 44.1 kHz
    // and 1000000 is 1000 Hz. Limits are tried from both sides where it matters: a name of 16
    // characters passes and 17 does not, a loop end of 1000 passes and 1001 does not.
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        uint16_t code, subCode; // 0/0: accepted
    } cases[] = {
        {"the A-series form", RawHost::Header(1), 0, 0},
        {"16-character name", RawHost::Header(1, "0123456789abcdef"), 0, 0},
        {"empty name", RawHost::Header(1, ""), 0, 0},
        {"stereo", RawHost::Header(1, "s", 500, 2, 22675, 0, 500), 0, 0},
        {"48001 Hz", RawHost::Header(1, "a", 1000, 1, 20832), 0, 0},
        {"17-character name", RawHost::Header(1, "0123456789abcdefg"), 0x0002, 0x0000},
        {"3 channels", RawHost::Header(1, "a", 1000, 3), 0x0020, 0x0007},
        {"period of 1000 Hz", RawHost::Header(1, "a", 1000, 1, 1000000), 0x0002, 0x0000},
        {"zero length", RawHost::Header(1, "a", 0, 1, 22675, 0, 0), 0x0002, 0x0000},
        {"loop end beyond the sample", RawHost::Header(1, "a", 1000, 1, 22675, 0, 1001), 0x0002, 0x0000},
        {"loop start after loop end", RawHost::Header(1, "a", 1000, 1, 22675, 600, 500), 0x0002, 0x0000},
        {"loop control 5", RawHost::Header(1, "a", 1000, 1, 22675, 0, 1000, 5), 0x0002, 0x0000},
        {"key 128", RawHost::Header(1, "a", 1000, 1, 22675, 0, 1000, 1, 128), 0x0002, 0x0000},
        {"more than the memory", RawHost::Header(1, "a", 0x7FFFFFFF), 0x0020, 0x0004},
    };
    std::vector<uint8_t> eightBits = RawHost::Header(1);
    // Byte 14 holds the bits per word, directly after the 11-byte head and the 3-byte sample
    // number.
    eightBits[14] = 8;
    std::vector<uint8_t> noZero = RawHost::Header(1);
    noZero.back() = 'x';
    std::vector<uint8_t> byte33 = RawHost::Header(1);
    byte33[33] = 1;
    std::vector<uint8_t> published = RawHost::Header(1); // 26 + n, no zero after the name
    published.pop_back();
    // With the final zero gone, the length in the head has to shrink as well, or the message would
    // fail as a length error. For "abc" it is 40 - 11 = 29, which is 26 + 3.
    published[10] = uint8_t(published.size() - 11);
    // Copied into a vector so that the headers patched by hand can join the table.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"8 bits", eightBits, 0x0020, 0x0006});
    all.push_back({"no zero after the name", noZero, 0x0002, 0x0000});
    all.push_back({"byte 33 not zero", byte33, 0x0002, 0x0000});
    all.push_back({"the published form", published, 0, 0});
    // Accepted headers are followed directly by the next one. No Begin is sent in between, so each
    // row tests the header alone.
    for (const auto& c : all) {
        RawReply reply = host.Exchange(c.header);
        if (c.code == 0) {
            ASSERT_EQ(reply.Code(), kTransferAcknowledge) << c.what;
            EXPECT_EQ(reply.Field24(11), 1u);
            EXPECT_EQ(reply.Field24(14), 2048u);
        } else {
            ASSERT_EQ(reply.Code(), kMessageReject) << c.what;
            EXPECT_EQ(reply.data[11] << 8 | reply.data[12], c.code) << c.what;
            EXPECT_EQ(reply.data[13] << 8 | reply.data[14], c.subCode) << c.what;
        }
    }
    // A header whose length does not fit its name is a SCSI-level length error.
    std::vector<uint8_t> lying = RawHost::Header(1, "abc");
    // The name has 3 characters and 30 bytes follow the head. A length of 4 would still add up, as
    // 26 + 4 = 30 is the form without the zero; 5 fits neither form.
    lying[36] = 5;
    EXPECT_TRUE((RawReply{host.Send(lying), {}}).Check(0x09, 0x86));
}

TEST_F(SamplerProcedure, ReplacesASampleStoredUnderTheSameNumber) {
    // Each transfer keeps its own words, also once its sample left the memory (replaced, deleted, or the
    // whole memory loaded anew).
    const std::vector<std::vector<uint8_t>> wire = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const std::vector<std::vector<int16_t>> words = {{0x0102, 0x0304}, {0x0506, 0x0708}, {0x090A, 0x0B0C}};
    const uint32_t numbers[] = {7, 7, 8};
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(
            host.Exchange(RawHost::Header(numbers[round], round == 0 ? "one" : "two", 2, 1, 22675, 0, 2))
                .Code(),
            kTransferAcknowledge);
        ASSERT_EQ(host.Exchange(RawHost::Begin(numbers[round], 2048)).Code(), kSendNextPacket);
        ASSERT_EQ(host.Exchange(RawHost::Packet(0, wire[round])).Code(), kEndOfProcedure);
    }
    auto received = [&] {
        std::vector<std::vector<int16_t>> out;
        for (const EmulatedSample& s : Sampler().ReceivedSamples())
            out.push_back(s.words);
        return out;
    };
    EXPECT_EQ(received(), words);
    ASSERT_EQ(Sampler().StoredSamples().size(), 2u);
    EXPECT_EQ(Sampler().StoredSamples()[0].name, "two");
    EXPECT_EQ(Sampler().StoredSamples()[0].words, words[1]);
    EXPECT_EQ(Sampler().StoredSamples()[1].words, words[2]);
    ASSERT_EQ(host.Exchange(RawHost::Message(0x0124, 0x0000, {0, 0, 7})).Code(), kEndOfProcedure);
    EXPECT_EQ(received(), words);
    Sampler().SetStoredSamples({});
    EXPECT_EQ(received(), words);
    EXPECT_TRUE(Sampler().StoredSamples().empty());
}

TEST_F(SamplerProcedure, ASampleDumpedOverMidiLeavesTheTransferItReplacesWhole) {
    ASSERT_EQ(host.Exchange(RawHost::Header(3, "smdi", 2, 1, 22675, 0, 2)).Code(), kTransferAcknowledge);
    ASSERT_EQ(host.Exchange(RawHost::Begin(3, 2048)).Code(), kSendNextPacket);
    ASSERT_EQ(host.Exchange(RawHost::Packet(0, {1, 2, 3, 4})).Code(), kEndOfProcedure);
    // The same number (SDS counts from 0) as a sample dump of two other words.
    sds::DumpHeader header;
    header.sample = 2;
    header.periodNs = 22675;
    header.length = 2;
    const std::vector<uint8_t> head = sds::EncodeDumpHeader(header);
    Sampler().MidiExchange(head.data(), head.size());
    const int16_t words[2] = {0x0506, 0x0708};
    uint8_t data[sds::kPacketData] = {};
    sds::PackWords16(words, 2, data);
    const std::vector<uint8_t> packet = sds::EncodeDataPacket(0, 0, data);
    Sampler().MidiExchange(packet.data(), packet.size());
    ASSERT_EQ(Sampler().StoredSamples().size(), 1u);
    EXPECT_EQ(Sampler().StoredSamples()[0].words, (std::vector<int16_t>{0x0506, 0x0708}));
    ASSERT_EQ(Sampler().ReceivedSamples().size(), 1u);
    EXPECT_EQ(Sampler().ReceivedSamples()[0].words, (std::vector<int16_t>{0x0102, 0x0304}));
}

// Abort Procedure drops what arrived of a sample; a new header over a half-received one is a host fault.
TEST_F(SamplerProcedure, AbortDropsAHalfSampleAndAHeaderOverOneIsAProblem) {
    Open(2048);
    // 500 words are 1000 of the 2000 bytes announced, so the sampler asks for more and the sample
    // stays incomplete.
    ASSERT_EQ(host.Exchange(RawHost::Packet(0, WireWords(500))).Code(), kSendNextPacket);
    ASSERT_EQ(host.Exchange(RawHost::Message(0x0105, 0x0000)).Code(), 0x01000000u); // ACK
    EXPECT_TRUE(Sampler().StoredSamples().empty());
    EXPECT_TRUE(Sampler().Problems().empty());
    // After the Abort the next sample starts cleanly.
    ASSERT_EQ(host.Exchange(RawHost::Header(2)).Code(), kTransferAcknowledge);
    ASSERT_EQ(host.Exchange(RawHost::Begin(2, 2048)).Code(), kSendNextPacket);
    ASSERT_EQ(host.Exchange(RawHost::Packet(0, WireWords(500))).Code(), kSendNextPacket);
    // Starting sample 2 raised no problem, which shows that the Abort had cleared the half of
    // sample 1.
    EXPECT_TRUE(Sampler().Problems().empty());

    // Without one, the header of sample 3 finds sample 2 incomplete.
    ASSERT_EQ(host.Exchange(RawHost::Header(3)).Code(), kTransferAcknowledge);
    // The header of sample 3 was still acknowledged: the fault is recorded in the list of problems
    // and not answered with a reject.
    ASSERT_EQ(Sampler().Problems().size(), 1u);
    EXPECT_EQ(Sampler().Problems()[0], "Sample Header while sample 2 is incomplete (1000 of 2000 bytes)");
    // The unfinished half of sample 2 does not reach the memory.
    EXPECT_TRUE(Sampler().StoredSamples().empty());
}

} // namespace
