// Fault switches of the emulated sampler, driven by hand-built messages.
#include <gtest/gtest.h>

#include "RawHost.h"

namespace {

// Each word is two bytes of 0x11, so the byte order does not matter and Words(5) is 10 data bytes.
std::vector<uint8_t> Words(uint32_t count) {
    return std::vector<uint8_t>(size_t(count) * 2, 0x11);
}

// Replies of one transfer, step by step. A step that was not reached keeps its default reply, and
// packets stays empty unless Begin was answered with Send Next Packet.
struct TransferRun {
    RawReply identify, header, begin;
    std::vector<RawReply> packets; // one reply per data packet sent (stops at the first non-SNP)
};

// Sends sample 1 of 40 words in packets of 10 data bytes (packet length 26: 24 bytes in all).
TransferRun Transfer(CEmulatedBus& bus) {
    RawHost host(bus);
    TransferRun run;
    run.identify = host.Exchange(RawHost::Message(0x0001, 0x0000));
    // Each step needs the expected answer to the one before. Returning early leaves the faulty
    // reply as the last one filled in, which is where the tests look for it.
    if (run.identify.Code() != kSlaveIdentify) return run;
    run.header = host.Exchange(RawHost::Header(1, "f", 40, 1, 22675, 0, 40));
    if (run.header.Code() != kTransferAcknowledge) return run;
    // 14 bytes before the data plus 10 data bytes make 24, which is the packet length of 26 less
    // 2.
    run.begin = host.Exchange(RawHost::Begin(1, 26));
    if (run.begin.Code() != kSendNextPacket) return run;
    // 40 mono words are 80 bytes, so eight packets of 10 bytes complete the sample and the eighth
    // is answered with End of Procedure.
    for (uint32_t k = 0; k < 8; ++k) {
        // Stored before its code is checked, so the reply that ends the run is counted too.
        run.packets.push_back(host.Exchange(RawHost::Packet(k, Words(5))));
        if (run.packets.back().Code() != kSendNextPacket) break;
    }
    return run;
}

TEST(EmulatedFaults, ReplaceTheAnswerWhereTheyAreSwitchedOn) {
    // A fault at packet 3 gives 4 replies: packets 0, 1 and 2 are answered normally and the fourth
    // reply is the replaced one. Without a fault all 8 packets are answered.
    struct Case {
        const char* description;
        size_t packets;    // replies to data packets seen
        uint32_t lastCode; // of the last exchange
    } cases[] = {
        {"A3000", 8, kEndOfProcedure},         {"A3000+nak@3", 4, kNak},
        {"A3000+abort@3", 4, kAbortProcedure}, {"A3000+unknown@3", 4, 0x12345678},
        {"A3000+reject@0", 1, kMessageReject}, {"A3000+nak@packet", 1, kNak},
        {"A3000+eop@2", 3, kEndOfProcedure},
    };
    for (const auto& c : cases) {
        std::string error;
        auto bus = CEmulatedBus::Create(c.description, error);
        ASSERT_TRUE(bus) << error;
        TransferRun run = Transfer(*bus);
        // Has to be fatal: back() on an empty vector below would be undefined.
        ASSERT_EQ(run.packets.size(), c.packets) << c.description;
        EXPECT_EQ(run.packets.back().Code(), c.lastCode) << c.description;
        // Only the sample that got all its packets is kept; an early End of Procedure keeps nothing.
        EXPECT_EQ(bus->FirstSampler()->StoredSamples().size(), c.packets == 8 ? 1u : 0u) << c.description;
    }
}

TEST(EmulatedFaults, WaitRepliesComeBeforeTheAnswer) {
    std::string error;
    auto bus = CEmulatedBus::Create("A3000+wait=2@sampleheader", error);
    ASSERT_TRUE(bus) << error;
    RawHost host(*bus);
    ASSERT_EQ(host.Exchange(RawHost::Message(0x0001, 0x0000)).Code(), kSlaveIdentify);
    // Send and Receive are called separately, so that each of the three replies to this one header
    // is read and checked by itself.
    ASSERT_EQ(host.Send(RawHost::Header(1)).scsiStatus, 0);
    EXPECT_EQ(host.Receive().Code(), kWait);
    EXPECT_EQ(host.Receive().Code(), kWait);
    EXPECT_EQ(host.Receive().Code(), kTransferAcknowledge);
}

TEST(EmulatedFaults, BulkProtectAndPacketLength) {
    std::string error;
    auto bus = CEmulatedBus::Create("A4000+bulkprotect", error);
    ASSERT_TRUE(bus) << error;
    // The protection already shows at the Sample Header, so Transfer stops there and sends no
    // data.
    EXPECT_EQ(Transfer(*bus).header.Code(), kMessageReject);

    bus = CEmulatedBus::Create("A5000+packetlen=17", error);
    ASSERT_TRUE(bus) << error;
    // Bytes 14 to 16 of the acknowledgement hold the packet length. 17 is the smallest that leaves
    // room for data: 17 - 2 - 14 = 1 byte.
    EXPECT_EQ(Transfer(*bus).header.Field24(14), 17u);
    // The option changes the one configured sampler; the default of the model stays as it is.
    EXPECT_EQ(DefaultPacketLength(EmulatedModel::A5000), 4096u);
}

TEST(EmulatedFaults, TransportFaultsAndVanishing) {
    std::string error;
    auto bus = CEmulatedBus::Create("A3000+checkcondition@sampleheader", error);
    ASSERT_TRUE(bus) << error;
    TransferRun run = Transfer(*bus);
    EXPECT_TRUE(run.header.Check(0x04, 0x44));
    // A command that fails at the SCSI level must not leave a reply message behind for the next
    // read.
    EXPECT_FALSE(bus->FirstSampler()->ReplyWaiting());

    bus = CEmulatedBus::Create("A3000+timeout@begin", error);
    ASSERT_TRUE(bus) << error;
    run = Transfer(*bus);
    // Unlike a check condition, a timeout is a failure of the transport itself and comes with an
    // error text.
    EXPECT_FALSE(run.begin.result.transportOk);
    EXPECT_FALSE(run.begin.result.errorText.empty());

    bus = CEmulatedBus::Create("A3000+vanish@2", error);
    ASSERT_TRUE(bus) << error;
    run = Transfer(*bus);
    // Packets 0 and 1 are answered and packet 2 fails, which makes three replies including the
    // failed one.
    ASSERT_EQ(run.packets.size(), 3u);
    EXPECT_FALSE(run.packets.back().result.transportOk);
    RawHost host(*bus);
    EXPECT_FALSE(host.Inquiry().result.transportOk);
    std::vector<ScsiDeviceInfo> listed;
    // The adapter can still be listed after its device has gone: the call succeeds and adds
    // nothing.
    ASSERT_TRUE(bus->ListDevices(0, listed));
    EXPECT_TRUE(listed.empty());
}

TEST(EmulatedFaults, LoseFourFramesOfASampleNotLoopedWhole) {
    std::string error;
    auto bus = CEmulatedBus::Create("A3000+quirk-lose4", error);
    ASSERT_TRUE(bus) << error;
    TransferRun run = Transfer(*bus); // loop control 1: not looped
    ASSERT_EQ(run.packets.back().Code(), kEndOfProcedure);
    auto samples = bus->ReceivedSamples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].length, 40u);
    // The announced length stays 40 while the frames held are 4 fewer.
    EXPECT_EQ(samples[0].Frames(), 36u);
}

TEST(EmulatorDescription, ParsesAddressesModelsAndFaults) {
    EmulatorDescription d;
    std::string error;
    ASSERT_TRUE(ParseEmulatorDescription(
        " A3000 , disk, 1:2:3:4=A5000+wait=3@7+packetlen=0+abort@headerrequest=9, adapters=4", d, error))
        << error;
    ASSERT_EQ(d.devices.size(), 3u);
    EXPECT_EQ(d.devices[0].target, 5);
    EXPECT_EQ(d.devices[0].config.packetLength, 2048u);
    EXPECT_EQ(d.devices[1].config.model, EmulatedModel::Disk);
    EXPECT_EQ(d.devices[1].target, 0);
    const auto& third = d.devices[2];
    EXPECT_EQ(third.adapter, 1);
    EXPECT_EQ(third.path, 2);
    EXPECT_EQ(third.target, 3);
    EXPECT_EQ(third.lun, 4);
    EXPECT_EQ(third.config.packetLength, 0u);
    ASSERT_EQ(third.config.faults.size(), 2u);
    EXPECT_EQ(third.config.faults[0].count, 3u);
    EXPECT_EQ(third.config.faults[0].where.point, FaultPoint::Packet);
    EXPECT_EQ(third.config.faults[0].where.packet, 7u);
    EXPECT_EQ(third.config.faults[1].where.point, FaultPoint::HeaderRequestOf);
    EXPECT_EQ(third.config.faults[1].where.packet, 9u);
    EXPECT_EQ(d.adapters, 4);

    const char* bad[] = {"",
                         "A6000",
                         "0:5=A3000,0:5=disk",
                         "0:16=A3000",
                         "A3000+nak",
                         "A3000+wait",
                         "A3000+packetlen=16777216",
                         "A3000+frobnicate@3",
                         "A3000+nak@nowhere",
                         "A3000+nak@headerrequest=x",
                         "disk+nak@1",
                         "0:x=A3000",
                         "adapters=0"};
    for (const char* text : bad) {
        EXPECT_FALSE(ParseEmulatorDescription(text, d, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(d.devices.empty()) << text;
    }
}

} // namespace
