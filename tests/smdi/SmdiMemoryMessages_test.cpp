// The memory messages Kestrova sends, and reading the sampler's Sample Header and Data Packet replies.
#include <gtest/gtest.h>

#include "RecordingDriver.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"
#include "smdi/SmdiReplies.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SmdiMemoryMessages, BytesAndCdbs) {
    struct Row {
        const char* what;
        std::function<uint8_t(CScsiPort&)> send;
        Bytes message;
    };
    const Row rows[] = {
        {"Sample Header Request 0x012345",
         [](CScsiPort& p) { return SendSampleHeaderRequest(p, 0x012345); },
         {'S', 'M', 'D', 'I', 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x23, 0x45}},
        {"Send Next Packet 7",
         [](CScsiPort& p) { return SendNextPacketRequest(p, 7); },
         {'S', 'M', 'D', 'I', 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x07}},
        {"Delete Sample 2",
         [](CScsiPort& p) { return SendDeleteSample(p, 2); },
         {'S', 'M', 'D', 'I', 0x01, 0x24, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x02}},
        {"Sample Name 3 \"Kick\"",
         [](CScsiPort& p) { return SendSampleName(p, 3, "Kick"); },
         {'S', 'M', 'D', 'I', 0x01, 0x23, 0x00, 0x00, 0x00, 0x00, 0x08, // additional length 3 + 1 + 4
          0x00, 0x00, 0x03, 0x04, 'K', 'i', 'c', 'k'}},
        {"Abort Procedure",
         [](CScsiPort& p) { return SendAbortProcedure(p); },
         {'S', 'M', 'D', 'I', 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingPort p;
        EXPECT_EQ(row.send(p.port), SS_COMP);
        ASSERT_EQ(p.driver->sends.size(), 1u);
        EXPECT_EQ(p.driver->sends[0].data, row.message);
        EXPECT_EQ(p.driver->sends[0].cdb, (Bytes{0x0A, 0x00, 0x00, 0x00, uint8_t(row.message.size()), 0x00}));
    }
}

TEST(SmdiMemoryMessages, SampleNameSendsAtMostSixteenCharacters) {
    RecordingPort p;
    SendSampleName(p.port, 1, "abcdefghijklmnopqrstuvwxyz");
    ASSERT_EQ(p.driver->sends.size(), 1u);
    EXPECT_EQ(p.driver->sends[0].data.size(), 11u + 4 + 16);
    EXPECT_EQ(p.driver->sends[0].data[14], 16);
}

// A Sample Header as the A-series sends it: number 5, 16 bits, stereo, 22675 ns, 1000 words, loop 10 to
// 900 forward, key 60 in byte 32, +25 cents, name "Pad" and the zero after it.
Bytes HeaderReply() {
    return {'S',  'M',  'D',  'I',  0x01, 0x21, 0x00, 0x00, 0x00, 0x00, 0x1E, // additional length 30
            0x00, 0x00, 0x05,                                                 // number
            0x10, 0x02,                                                       // bits, channels
            0x00, 0x58, 0x93,                                                 // period
            0x00, 0x00, 0x03, 0xE8,                                           // length
            0x00, 0x00, 0x00, 0x0A,                                           // loop start
            0x00, 0x00, 0x03, 0x84,                                           // loop end
            0x00,                                                             // loop control
            0x3C, 0x00, 0x00, 0x19,                                           // key, zero, cents
            0x03, 'P',  'a',  'd',  0x00};
}

TEST(SmdiReplies, SampleHeaderFields) {
    Bytes reply = HeaderReply();
    // The message is 41 bytes and 87 zeros follow, as in a receive buffer larger than its reply.
    // The parser has to accept a capacity beyond the stated length.
    reply.resize(128, 0);
    SmdiSampleHeader h;
    std::string error;
    ASSERT_TRUE(ParseSampleHeaderReply(reply.data(), uint32_t(reply.size()), h, error)) << error;
    EXPECT_EQ(h.number, 5u);
    EXPECT_EQ(h.bits, 16);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.periodNs, 22675u);
    EXPECT_EQ(h.Rate(), 44100u); // 44099 to 44101 Hz give 22675 ns; the roundest is taken
    EXPECT_EQ(h.length, 1000u);
    EXPECT_EQ(h.loopStart, 10u);
    EXPECT_EQ(h.loopEnd, 900u);
    EXPECT_EQ(h.loopControl, 0);
    EXPECT_EQ(h.rootKey, 60);
    EXPECT_EQ(h.fineCents, 25);
    EXPECT_EQ(h.name, "Pad");
}

TEST(SmdiReplies, RatesFromPeriods) {
    const std::pair<uint32_t, uint32_t> rows[] = {{31250, 32000},
                                                  {45351, 22050},
                                                  {20833, 48000},
                                                  {90702, 11025},
                                                  {500000, 2000},
                                                  // 48001 to 48003 Hz: the one the sampler takes
                                                  {20832, 48001}};
    for (auto [period, rate] : rows) {
        SmdiSampleHeader h;
        h.periodNs = period;
        EXPECT_EQ(h.Rate(), rate) << period;
    }
}

TEST(SmdiReplies, HostileSampleHeaders) {
    struct Row {
        const char* what;
        std::function<void(Bytes&)> change;
        uint32_t capacity; // 0: the reply's own size
        bool ok;
        std::string name;
    };
    // Covers lengths that disagree with the buffer and lengths that agree but leave fields out.
    // With byte 8 at 0xFF the additional length is 0xFF001E, or 16711710, against 30 bytes really
    // there.
    const Row rows[] = {
        {"published form, no zero after the name",
         [](Bytes& b) {
             b.pop_back();
             // Has to change together with the dropped byte: 40 - 11 = 29. Left at 30, the reply
             // would claim one byte more than it has.
             b[10] = 29;
         },
         0, true, "Pad"},
        {"control characters",
         [](Bytes& b) {
             // Byte 36 is the name length, so the name starts at byte 37 and these are its second
             // and third characters. Unprintable ones become question marks and the reply is still
             // accepted.
             b[38] = 0x07;
             b[39] = 0x7F;
         },
         0, true, "P??"},
        {"name longer than the reply", [](Bytes& b) { b[36] = 200; }, 0, false, ""},
        {"fixed fields cut short",
         [](Bytes& b) {
             b.resize(30);
             // 11 + 19 = 30, so the length is honest; the refusal must come from the missing fixed
             // fields, which run through byte 36.
             b[10] = 19;
         },
         0, false, ""},
        {"longer than the buffer it came in", [](Bytes&) {}, 30, false, ""},
        {"additional length beyond the buffer", [](Bytes& b) { b[8] = 0xFF; }, 0, false, ""},
        {"no body at all",
         [](Bytes& b) {
             b.resize(11);
             b[10] = 0;
         },
         0, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes reply = HeaderReply();
        row.change(reply);
        SmdiSampleHeader h;
        std::string error;
        // A capacity of 30 presents the 41-byte message as if only its first 30 bytes had arrived.
        const uint32_t capacity = row.capacity ? row.capacity : uint32_t(reply.size());
        EXPECT_EQ(ParseSampleHeaderReply(reply.data(), capacity, h, error), row.ok) << error;
        // The header is new for each row, so a refused reply must leave the name empty instead of
        // half filled.
        EXPECT_EQ(h.name, row.name);
        EXPECT_EQ(error.empty(), row.ok);
    }
}

TEST(SmdiReplies, DataPacketsAndRejects) {
    Bytes packet = {'S',  'M',  'D',  'I',  0x01, 0x10, 0x00, 0x00,
                    0x00, 0x00, 0x05, 0x00, 0x00, 0x02, 0x12, 0x34};
    uint32_t number = 0, offset = 0, bytes = 0;
    std::string error;
    ASSERT_TRUE(ParseDataPacketReply(packet.data(), uint32_t(packet.size()), number, offset, bytes, error));
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(offset, 14u);
    EXPECT_EQ(bytes, 2u);
    packet[10] = 3; // a packet number and no data
    EXPECT_FALSE(ParseDataPacketReply(packet.data(), uint32_t(packet.size()), number, offset, bytes, error));
    packet[10] = 0x40; // more than came in
    EXPECT_FALSE(ParseDataPacketReply(packet.data(), uint32_t(packet.size()), number, offset, bytes, error));

    Bytes reject = {'S', 'M', 'D', 'I', 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x20, 0x00, 0x02};
    uint16_t code = 0, sub = 0;
    ASSERT_TRUE(ParseRejectReply(reject.data(), uint32_t(reject.size()), code, sub));
    EXPECT_EQ(RejectionText(code, sub), "no sample at that number (0020/0002)");
    EXPECT_EQ(RejectionText(0x1234, 0x0001), "unknown rejection (1234/0001)");
    reject[10] = 2;
    EXPECT_FALSE(ParseRejectReply(reject.data(), uint32_t(reject.size()), code, sub));
}

} // namespace
