// The SCSI side of the emulated sampler and disk: identification, CDB checks, sequencing errors.
#include <gtest/gtest.h>

#include <cstring>

#include "RawHost.h"

namespace {

// Puts emulated SCSI devices on a bus, sends them hand-built commands through RawHost and checks
// the status, sense bytes and data that come back. Each test builds its own bus, so nothing
// carries over from one test to the next. Within a test the order of the commands counts, because
// the sampler holds one reply between a SEND and the RECEIVE that takes it, and an earlier step
// decides what a later one may answer.
TEST(EmulatedDevices, AnswerInquiryAsTheRealUnits) {
    std::string error;
    // The lower-case a5000 has to select the same model as A5000, since the product string
    // expected below has the capital letter.
    auto bus = CEmulatedBus::Create("0:5=A3000,0:6=A4000,1:2=a5000,0:0=disk", error);
    ASSERT_TRUE(bus) << error;
    struct Case {
        // The type is the whole of INQUIRY byte 0: 3 is a processor device, 0 a direct-access
        // disk.
        uint8_t adapter, target, type;
        const char* vendor;  // 8
        const char* product; // 16
    } cases[] = {
        {0, 5, 3, "YAMAHA  ", "Sampler A3000   "},
        {0, 6, 3, "YAMAHA  ", "Sampler A4000   "},
        {1, 2, 3, "YAMAHA  ", "Sampler A5000   "},
        {0, 0, 0, "SEAGATE ", "ST39102LW       "},
    };
    for (const auto& c : cases) {
        RawReply reply = RawHost(*bus, c.adapter, c.target).Inquiry();
        ASSERT_TRUE(reply.result.transportOk);
        ASSERT_EQ(reply.result.scsiStatus, 0);
        EXPECT_EQ(reply.data[0], c.type);
        // Vendor and product are fixed-width fields without a terminator, so the padding spaces
        // are compared too.
        EXPECT_EQ(std::string(reply.data.begin() + 8, reply.data.begin() + 16), c.vendor);
        EXPECT_EQ(std::string(reply.data.begin() + 16, reply.data.begin() + 32), c.product);
    }
    EXPECT_EQ(bus->AdapterCount(), 2);
    std::vector<ScsiDeviceInfo> listed;
    ASSERT_TRUE(bus->ListDevices(0, listed));
    // Targets 5, 6 and 0 sit on adapter 0; target 2 is on adapter 1 and must not be listed here.
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_FALSE(bus->OpenAdapter(2));
}

TEST(EmulatedDevices, SamplerRaisesSequencingErrorsBeforeAndAfterTheDataPhase) {
    CEmulatedBus bus;
    bus.AddSampler(0, 5);
    RawHost host(bus);
    uint8_t buffer[64] = {};
    std::vector<uint8_t> identify = RawHost::Message(0x0001, 0x0000);

    EXPECT_TRUE(host.Receive().Check(0x09, 0x81)); // nothing waiting
    // Ten bytes are one short of the 11-byte message header.
    EXPECT_TRUE((RawReply{host.Run({0x0A, 0x00, 0, 0, 10, 0}, ScsiDirection::Out, buffer, 10), {}})
                    .Check(0x09, 0x82));
    std::vector<uint8_t> notSmdi = identify;
    notSmdi[0] = 'X';
    EXPECT_TRUE((RawReply{host.Send(notSmdi), {}}).Check(0x09, 0x84));
    std::vector<uint8_t> disagree = identify;
    // Byte 10 is the low byte of the additional length, which now announces one body byte that is
    // not sent.
    disagree[10] = 1;
    EXPECT_TRUE((RawReply{host.Send(disagree), {}}).Check(0x09, 0x85));
    // The length field agrees with the bytes sent here, so the refusal is about the body itself
    // and not the 0x85 case.
    std::vector<uint8_t> identifyWithBody = RawHost::Message(0x0001, 0x0000, {0});
    EXPECT_TRUE((RawReply{host.Send(identifyWithBody), {}}).Check(0x09, 0x86));
    // Non-zero byte 1 or 5.
    EXPECT_TRUE((RawReply{host.Run({0x0A, 0x01, 0, 0, 11, 0}, ScsiDirection::Out, identify.data(), 11), {}})
                    .Check(0x05, 0x24));
    // Nothing is waiting at this point, yet the answer is 05/24 and not 09/81: the CDB is checked
    // before the sequence.
    EXPECT_TRUE((RawReply{host.Run({0x08, 0x00, 0, 0, 64, 0x80}, ScsiDirection::In, buffer, 64), {}})
                    .Check(0x05, 0x24));

    ASSERT_EQ(host.Send(identify).scsiStatus, 0);
    EXPECT_TRUE((RawReply{host.Send(identify), {}}).Check(0x09, 0x80)); // reply still waiting
    // An allocation below the 11 header bytes is refused without using up the reply, which is
    // still received further down.
    EXPECT_TRUE(host.Receive(10).Check(0x09, 0x83));
    // TEST UNIT READY and REQUEST SENSE between SEND and RECEIVE leave the reply alone.
    EXPECT_EQ(host.Run({0x00, 0, 0, 0, 0, 0}, ScsiDirection::None, nullptr, 0).scsiStatus, 0);
    uint8_t sense[18] = {};
    ASSERT_EQ(host.Run({0x03, 0, 0, 0, 18, 0}, ScsiDirection::In, sense, 18).scsiStatus, 0);
    EXPECT_EQ(sense[2], 0x09);
    EXPECT_EQ(sense[12], 0x83);
    // The reply to the first identify has outlived the refused SEND, the refused RECEIVE and both
    // commands after them.
    EXPECT_EQ(host.Receive().Code(), kSlaveIdentify);
    EXPECT_EQ(host.Run({0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ScsiDirection::None, nullptr, 0).sense[2], 0x05);
}

TEST(EmulatedDevices, ShortAllocationGetsTheHeaderAndKeepsTheReply) {
    CEmulatedBus bus;
    bus.AddSampler(0, 5);
    RawHost host(bus);
    ASSERT_EQ(host.Send(RawHost::Header(3)).scsiStatus, 0);
    // Room for the header alone: the reply is 11 header bytes and 6 body bytes.
    RawReply head = host.Receive(11);
    ASSERT_EQ(head.data.size(), 11u);
    EXPECT_EQ(head.Code(), kTransferAcknowledge);
    EXPECT_EQ(head.Field24(8), 6u); // the full additional length
    RawReply full = host.Receive(17);
    ASSERT_EQ(full.data.size(), 17u);
    EXPECT_EQ(full.Field24(11), 3u);
    // The complete RECEIVE took the reply, so nothing is waiting now.
    EXPECT_TRUE(host.Receive().Check(0x09, 0x81));
}

TEST(EmulatedDevices, HostBufferShorterThanTheCdbIsATransportError) {
    CEmulatedBus bus;
    bus.AddSampler(0, 5);
    RawHost host(bus);
    std::vector<uint8_t> identify = RawHost::Message(0x0001, 0x0000);
    // The CDB announces 20 bytes while the host offers 11.
    ScsiCommandResult result = host.Run({0x0A, 0, 0, 0, 20, 0}, ScsiDirection::Out, identify.data(), 11);
    EXPECT_FALSE(result.transportOk);
    EXPECT_FALSE(result.errorText.empty());
}

TEST(EmulatedDevices, DiskRecordsEveryWrite) {
    CEmulatedBus bus;
    CEmulatedDisk& disk = bus.AddDisk(0, 0);
    RawHost host(bus, 0, 0);
    std::vector<uint8_t> identify = RawHost::Message(0x0001, 0x0000);
    EXPECT_EQ(host.Send(identify).scsiStatus, 0); // to a disk this is WRITE (6)
    ASSERT_EQ(disk.Writes().size(), 1u);
    EXPECT_EQ(disk.Writes()[0].dataOut, identify);
    EXPECT_EQ(host.Inquiry().data[0], 0);
    // INQUIRY is not a write and adds no record.
    EXPECT_EQ(disk.Writes().size(), 1u);
}

} // namespace
