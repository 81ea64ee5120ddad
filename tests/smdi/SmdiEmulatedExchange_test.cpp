// Whole exchanges through the real CScsiPort against the emulated sampler, with every fault switch.
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/CEmulatedBus.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The initial values mean success. SendSample changes step only where it stops early, and
// packetLength stays 0 until the sampler has acknowledged the header.
struct Outcome {
    std::string step = "done"; // where it stopped: identify, header, begin, packet
    uint8_t sendStatus = SS_COMP;
    uint32_t code = 0; // the reply code of that step
    uint32_t packets = 0;
    uint32_t packetLength = 0;
};

// One sample the way the batch runs it; every loop is bounded, so a fault can never hang the test.
Outcome SendSample(CScsiPort& port, const Bytes& file, uint32_t wordCount, uint8_t pad, uint8_t channels,
                   uint32_t loopEnd) {
    Outcome out;
    uint8_t reply[128];
    auto step = [&](const char* name, uint8_t status, uint32_t expected) {
        out.sendStatus = status;
        out.code = ReceiveMessage(port, reply, sizeof reply);
        if (status == SS_COMP && out.code == expected) return true;
        out.step = name;
        return false;
    };
    if (!step("identify", SendMasterIdentify(port), SMDIM_SLAVEIDENTIFY)) return out;
    const uint32_t frames = wordCount / channels;
    if (!step("header",
              SendSampleHeader(port, 1, 16, channels, 22675, frames, 0, loopEnd, 1, 60, 0, 4, "test"),
              SMDIM_TRANSFERACKNOWLEDGE))
        return out;
    uint32_t number = 0;
    SmdiReplyField24(reply, sizeof reply, 11, number);
    SmdiReplyField24(reply, sizeof reply, 14, out.packetLength);
    if (!step("begin", SendBeginSampleTransfer(port, number, out.packetLength), SMDIM_SENDNEXTPACKET))
        return out;
    uint32_t packet = 0;
    SmdiReplyField24(reply, sizeof reply, 11, packet);
    uint32_t w = 0;
    bool high = true;
    for (uint32_t guard = 0; guard < wordCount * 2 + 2; ++guard) {
        out.sendStatus = SendDataPacket(port, packet, out.packetLength, w, pad, file.data(), wordCount, high);
        ++out.packets;
        out.code = ReceiveMessage(port, reply, sizeof reply);
        if (out.sendStatus != SS_COMP) break;
        if (out.code == SMDIM_ENDOFPROCEDURE) return out;
        if (out.code != SMDIM_SENDNEXTPACKET) break;
        SmdiReplyField24(reply, sizeof reply, 11, packet);
    }
    out.step = "packet";
    return out;
}

// 16-bit words, low byte first: the first is -30000, stored as D0 8A. The step of 977 makes
// neighbours differ, so a lost or shifted word shows; from the 66th word on the values wrap round.
Bytes Audio(uint32_t words) {
    Bytes file;
    for (uint32_t i = 0; i < words; ++i) {
        const int16_t v = int16_t(i * 977 - 30000);
        file.push_back(uint8_t(v));
        file.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return file;
}

// The bus is shared with the port, so a test can ask it afterwards what arrived. The sleep
// function holds the address of this object, which must therefore stay where it was built.
struct Bus {
    std::shared_ptr<CEmulatedBus> bus;
    std::unique_ptr<CScsiPort> port;
    uint32_t sleeps = 0;

    explicit Bus(const std::string& description) {
        std::string error;
        bus = CEmulatedBus::Create(description, error);
        EXPECT_TRUE(bus) << error;
        port = std::make_unique<CScsiPort>(bus);
        port->Rescan(0);
        port->m_target = 5;
        port->m_waitSleep = [this](uint32_t) { ++sleeps; };
    }
};

TEST(SmdiEmulatedExchange, EveryFaultEndsTheExchangeWithADistinctOutcome) {
    struct Case {
        const char* description;
        const char* step;
        uint8_t sendStatus;
        uint32_t code;
    } cases[] = {
        {"A3000", "done", SS_COMP, SMDIM_ENDOFPROCEDURE},
        {"A4000+wait=2", "done", SS_COMP, SMDIM_ENDOFPROCEDURE},
        {"A3000+packetlen=17", "done", SS_COMP, SMDIM_ENDOFPROCEDURE},
        {"A3000+reject@identify", "identify", SS_COMP, SMDIM_MESSAGEREJECT},
        {"A3000+bulkprotect", "header", SS_COMP, SMDIM_MESSAGEREJECT},
        {"A3000+nak@1", "packet", SS_COMP, SMDIM_NAK},
        {"A3000+abort@1", "packet", SS_COMP, SMDIM_ABORTPROCEDURE},
        {"A3000+unknown@1", "packet", SS_COMP, SMDIM_UNKNOWN},
        {"A3000+wait=31@1", "packet", SS_COMP, SMDI_WAIT_TIMEOUT},
        {"A3000+packetlen=0", "begin", SS_COMP, SMDIM_MESSAGEREJECT}, // no packet can be that short
        {"A3000+checkcondition@sampleheader", "header", SS_ERR, SMDIM_UNKNOWN},
        {"A3000+timeout@begin", "begin", SS_PASSTHROUGH_FAILED, SMDIM_UNKNOWN},
        {"A3000+vanish@1", "packet", SS_PASSTHROUGH_FAILED, SMDIM_UNKNOWN},
    };
    // The file has 1500 words while 1504 are sent, so the last four come from the padding; the
    // loop end stays at the end of the audio.
    const Bytes file = Audio(1500);
    for (const auto& c : cases) {
        Bus b(c.description);
        // Two data packets at 2048 (1500 words + 4 zero words), one byte per packet at 17.
        Outcome out = SendSample(*b.port, file, 1504, 4, 1, 1500);
        EXPECT_EQ(out.step, c.step) << c.description;
        EXPECT_EQ(out.sendStatus, c.sendStatus) << c.description;
        EXPECT_EQ(out.code, c.code) << c.description << std::hex << " got 0x" << out.code;
        // The fault rows are settled by the three checks above; only a finished exchange has its
        // sample compared.
        if (out.step != "done") continue;
        auto samples = b.bus->ReceivedSamples();
        ASSERT_EQ(samples.size(), 1u) << c.description;
        ASSERT_EQ(samples[0].words.size(), 1504u);
        EXPECT_EQ(std::memcmp(samples[0].words.data(), file.data(), file.size()), 0)
            << "words as the file holds them";
        for (size_t i = 1500; i < 1504; ++i)
            EXPECT_EQ(samples[0].words[i], 0);
        // The text behind << is built only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(b.bus->FirstSampler()->Problems().empty()) << b.bus->FirstSampler()->Problems().front();
    }
}

TEST(SmdiEmulatedExchange, WaitRepliesSleepThroughTheInjectedSleep) {
    Bus b("A3000+wait=2");
    Outcome out = SendSample(*b.port, Audio(100), 100, 0, 1, 100);
    ASSERT_EQ(out.step, "done");
    // Identify, header and begin have one reply each, and each packet has one more; a single
    // packet would make 2 * (3 + 1) = 8 sleeps.
    EXPECT_EQ(b.sleeps, 2u * (3 + out.packets)); // two Waits before every reply
}

TEST(SmdiEmulatedExchange, StereoSampleAndTheZeroTailMakeUpForTheLostFrames) {
    Bus b("A5000+quirk-lose4");
    const Bytes file = Audio(2 * 3000);
    // Four zero frames in stereo are 8 words on top of the 6000 of the file. The sampler drops
    // four frames, so length stays 3004 while Frames() gives 3000.
    Outcome out = SendSample(*b.port, file, 2 * 3004, 8, 2, 3000);
    ASSERT_EQ(out.step, "done");
    EXPECT_EQ(out.packetLength, 4096u);
    auto samples = b.bus->ReceivedSamples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].channels, 2);
    EXPECT_EQ(samples[0].length, 3004u);
    ASSERT_EQ(samples[0].Frames(), 3000u); // the sampler lost the zero tail, not the audio
    EXPECT_EQ(std::memcmp(samples[0].words.data(), file.data(), file.size()), 0);
}

TEST(SmdiEmulatedExchange, NoMessageReachesTheDisk) {
    Bus b("0:5=A3000,0:0=disk");
    // The transfer must be complete, since one that stopped early would leave the disk untouched
    // without proving anything. The port addresses target 5; the disk is at target 0 of the same
    // adapter.
    ASSERT_EQ(SendSample(*b.port, Audio(300), 300, 0, 1, 300).step, "done");
    ASSERT_EQ(b.bus->Disks().size(), 1u);
    EXPECT_TRUE(b.bus->Disks()[0]->Writes().empty());
}

} // namespace
