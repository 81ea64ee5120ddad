// ReceiveMessage: the reply code table, Wait, and replies that are not what they claim.
#include <gtest/gtest.h>

#include <string>

#include "RecordingDriver.h"
#include "scsi/DebugTrace.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

namespace {

// Runs ReceiveMessage against replies queued in a recording driver and checks four results: the
// returned code, the trace text, the sleeps and the receive CDBs. Each test gets a new port, so
// these records start empty. The trace sink is shared outside the fixture and captures it, so it
// is set before a test and cleared after it; otherwise it would write into a destroyed string. The
// last test needs no port and checks how single fields are read out of a reply.
class SmdiReceive : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDebugTraceSink([this](std::string_view text) { trace += text; });
    }
    void TearDown() override { SetDebugTraceSink({}); }

    RecordingPort p;
    std::string trace;
    // Its 128 bytes are the 0x80 expected in byte 4 of the receive CDB.
    uint8_t reply[128] = {};
};

TEST_F(SmdiReceive, DecodesTheCodeTable) {
    struct Case {
        uint16_t id, subId;
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x0000, 0x0000, 0x00000000, "SMDIM_ERROR\n"},
        {0x0001, 0x0000, 0x00010000, "SMDIM_MASTERIDENTIFY\n"},
        {0x0001, 0x0001, 0x00010001, "SMDIM_SLAVEIDENTIFY\n"},
        {0x0002, 0x0000, 0x00020000, "SMDIM_MESSAGEREJECT\n"},
        {0x0100, 0x0000, 0x01000000, "SMDIM_ACK\n"},
        {0x0101, 0x0000, 0x01010000, "SMDIM_NAK\n"},
        {0x0103, 0x0000, 0x01030000, "SMDIM_SENDNEXTPACKET\n"},
        {0x0104, 0x0000, 0x01040000, "SMDIM_ENDOFPROCEDURE\n"},
        {0x0105, 0x0000, 0x01050000, "SMDIM_ABORTPROCEDURE\n"},
        {0x0110, 0x0000, 0x01100000, "SMDIM_DATAPACKET\n"},
        {0x0120, 0x0000, 0x01200000, "SMDIM_SAMPLEHEADERREQUEST\n"},
        {0x0121, 0x0000, 0x01210000, "SMDIM_SAMPLEHEADER\n"},
        {0x0122, 0x0000, 0x01220000, "SMDIM_BEGINSAMPLETRANSFER\n"},
        {0x0122, 0x0001, 0x01220001, "SMDIM_TRANSFERACKNOWLEDGE\n"},
        {0x0123, 0x0000, 0x01230000, "SMDIM_SAMPLENAME\n"},
        {0x0124, 0x0000, 0x01240000, "SMDIM_DELETESAMPLE\n"},
        {0x0200, 0x0000, 0x02000000, "SMDIM_TRANSMITMIDIMESSAGE\n"},
        {0x1234, 0x5678, 0x03000000, "SMDIM_UNKNOWN\n"},
        {0x0122, 0x0002, 0x03000000, "SMDIM_UNKNOWN\n"},
        {0x0300, 0x0000, 0x03000000, "SMDIM_UNKNOWN\n"},
    };
    for (const auto& c : cases) {
        trace.clear();
        p.driver->Queue(RecordingDriver::Message(c.id, c.subId));
        EXPECT_EQ(ReceiveMessage(p.port, reply, sizeof reply), c.code) << c.text;
        EXPECT_EQ(trace, c.text);
    }
    EXPECT_EQ(p.driver->receiveCdbs.at(0), (std::vector<uint8_t>{0x08, 0x00, 0x00, 0x00, 0x80, 0x00}));
    EXPECT_TRUE(p.sleeps.empty());
}

TEST_F(SmdiReceive, TwoWaitsThenSendNextPacket) {
    p.driver->Queue(RecordingDriver::Message(0x0102, 0));
    p.driver->Queue(RecordingDriver::Message(0x0102, 0));
    p.driver->Queue(RecordingDriver::Message(0x0103, 0, {0x00, 0x00, 0x05}));
    EXPECT_EQ(ReceiveMessage(p.port, reply, sizeof reply), SMDIM_SENDNEXTPACKET);
    EXPECT_EQ(p.sleeps, (std::vector<uint32_t>{2000, 2000}));
    EXPECT_EQ(trace, "SMDIM_WAIT\nSMDIM_WAIT\nSMDIM_SENDNEXTPACKET\n");
    uint32_t packet = 0;
    EXPECT_TRUE(SmdiReplyField24(reply, sizeof reply, 11, packet));
    EXPECT_EQ(packet, 5u);
}

TEST_F(SmdiReceive, EndlessWaitGivesUpAfterTheBound) {
    for (int i = 0; i < 40; ++i)
        p.driver->Queue(RecordingDriver::Message(0x0102, 0));
    EXPECT_EQ(ReceiveMessage(p.port, reply, sizeof reply), SMDI_WAIT_TIMEOUT);
    EXPECT_EQ(p.sleeps.size(), 30u); // about a minute
    EXPECT_EQ(p.driver->receiveCdbs.size(), 31u);
    EXPECT_NE(SMDI_WAIT_TIMEOUT, SMDIM_UNKNOWN);
    EXPECT_FALSE(IsListedSmdiCode(SMDI_WAIT_TIMEOUT));
}

TEST_F(SmdiReceive, WaitCanBeCancelled) {
    for (int i = 0; i < 40; ++i)
        p.driver->Queue(RecordingDriver::Message(0x0102, 0));
    int asked = 0;
    p.port.m_cancelWait = [&] { return ++asked >= 3; };
    EXPECT_EQ(ReceiveMessage(p.port, reply, sizeof reply), SMDI_CANCELLED);
    EXPECT_LE(p.sleeps.size(), 2u);
    EXPECT_NE(SMDI_CANCELLED, SMDI_WAIT_TIMEOUT);
}

TEST_F(SmdiReceive, UnreadableRepliesAreUnknown) {
    struct Case {
        const char* what;
        RecordingDriver::Reply reply;
    } cases[] = {
        {"CHECK CONDITION over a valid-looking buffer", {RecordingDriver::Message(0x0101, 0), true, 2}},
        {"transport failure", {RecordingDriver::Message(0x0101, 0), false, 0}},
        {"no SMDI tag", {{'X', 'M', 'D', 'I', 0x01, 0x03, 0, 0, 0, 0, 0}, true, 0}},
        {"nothing returned", {{}, true, 0}},
    };
    for (const auto& c : cases) {
        trace.clear();
        std::memcpy(reply, RecordingDriver::Message(0x0104, 0).data(), 11); // a stale End of Procedure
        p.driver->replies.push_back(c.reply);
        EXPECT_EQ(ReceiveMessage(p.port, reply, sizeof reply), SMDIM_UNKNOWN) << c.what;
        EXPECT_EQ(trace, "SMDIM_UNKNOWN\n") << c.what;
    }
    // A reply cut after the tag never shows the stale reply's code.
    std::memcpy(reply, RecordingDriver::Message(0x0104, 0).data(), 11);
    p.driver->Queue({'S', 'M', 'D', 'I'});
    EXPECT_NE(ReceiveMessage(p.port, reply, sizeof reply), SMDIM_ENDOFPROCEDURE);
    // A buffer too short for the header is not sent at all.
    EXPECT_EQ(ReceiveMessage(p.port, reply, 10), SMDIM_UNKNOWN);
    EXPECT_EQ(ReceiveMessage(p.port, nullptr, 128), SMDIM_UNKNOWN);
    EXPECT_EQ(p.driver->receiveCdbs.size(), std::size(cases) + 1);
}

TEST(SmdiReplyFields, StayInsideTheBufferAndTheReply) {
    uint8_t ack[17] = {'S', 'M', 'D', 'I', 0x01, 0x22, 0x00, 0x01, 0x00, 0x00, 0x06, 0, 0, 2, 0, 0x10, 0};
    uint32_t value = 0;
    EXPECT_TRUE(SmdiReplyField24(ack, sizeof ack, 11, value));
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(SmdiReplyField24(ack, sizeof ack, 14, value));
    EXPECT_EQ(value, 4096u);
    EXPECT_FALSE(SmdiReplyField24(ack, 16, 14, value)); // beyond the buffer
    // In 32 bits 0xFFFFFFFE + 3 wraps to 1, so a check that simply adds the field size to the
    // offset would let this through.
    EXPECT_FALSE(SmdiReplyField24(ack, sizeof ack, 0xFFFFFFFE, value));
    ack[10] = 3; // the reply says it carries only the sample number
    // The stated length ends the reply at byte 14, so the field is refused although the buffer
    // still holds its bytes.
    EXPECT_FALSE(SmdiReplyField24(ack, sizeof ack, 14, value));
    // A failed read leaves zero and not the 4096 read earlier.
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(SmdiReplyField24(nullptr, 17, 11, value));
}

} // namespace
