/*
 * Runs CScsiPort and the Linux SG driver against a mocked kernel, so an SMDI message travels
 * through a /dev/sg node and the ioctl bridge to a scripted responder. The fixture puts a disk at
 * ID 0 and a sampler at ID 5, and routes the sampler's commands to a shared IdentifySlave object.
 * One test checks the exact command bytes of an identify exchange. The other checks that a device
 * that fails verification receives no SEND at all.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FakeScsiDriver.h"
#include "UmockdevBus.h"
#include "scsi/CScsiPort.h"
#include "scsi/LinuxSgDriver.h"
#include "smdi/SmdiCodes.h"

namespace {

// Eleven bytes: the "SMDI" tag, a two-byte message code, a two-byte sub-code and a three-byte
// length of zero. The two messages differ only in byte 7.
const uint8_t kMasterIdentify[11] = {'S', 'M', 'D', 'I', 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
const uint8_t kSlaveIdentify[11] = {'S', 'M', 'D', 'I', 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};

// The transfer length is big-endian in CDB bytes 2 to 4: 00 00 0B gives 11 and 00 01 00 gives 256.
uint32_t Length24(const ScsiCommand& c) { return (uint32_t(c.cdb[2]) << 16) | (uint32_t(c.cdb[3]) << 8) | c.cdb[4]; }

// A slave that checks the SEND exactly: only a well-formed Master Identify earns a Slave Identify.
struct IdentifySlave {
    bool identified = false;
    int sends = 0;
    std::optional<ScsiCommandResult> operator()(const ScsiCommand& c) {
        ScsiCommandResult ok;
        ok.transportOk = true;
        if (c.cdb[0] == 0x0A) {
            ++sends;
            // The size test must come before memcmp, which would otherwise read past a shorter
            // buffer.
            identified = c.cdbLen == 6 && c.direction == ScsiDirection::Out && Length24(c) == c.dataLen &&
                         c.dataLen == sizeof kMasterIdentify &&
                         std::memcmp(c.data, kMasterIdentify, sizeof kMasterIdentify) == 0;
            // A malformed SEND still succeeds at SCSI level; the mismatch shows only in the reply
            // to the next RECEIVE.
            return ok;
        }
        if (c.cdb[0] == 0x08) {
            // The reply copies 11 bytes into the caller's buffer, so a smaller one ends in status
            // 2, CHECK CONDITION, and leaves identified unchanged.
            if (c.direction != ScsiDirection::In || Length24(c) != c.dataLen || c.dataLen < 11) {
                ScsiCommandResult bad = ok;
                bad.scsiStatus = 2;
                return bad;
            }
            uint8_t reply[11];
            std::memcpy(reply, identified ? kSlaveIdentify : kMasterIdentify, sizeof reply);
            if (!identified) reply[5] = 0x02; // Message Reject
            std::memcpy(c.data, reply, sizeof reply);
            // Each good identify earns one reply; a second RECEIVE without a new SEND gets the
            // reject.
            identified = false;
            return ok;
        }
        return std::nullopt;
    }
};

class SmdiOverSgTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeScsiDriver> fake = std::make_shared<FakeScsiDriver>();
    std::shared_ptr<IdentifySlave> slave = std::make_shared<IdentifySlave>();
    std::unique_ptr<UmockdevBus> bus;
    std::unique_ptr<CScsiPort> port;
    CProgressCallback range{[](int) {}};
    CProgressCallback step{[](int) {}};

    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs, and resetting
        // empty pointers is harmless.
        ASSERT_TRUE(UnderUmockdev()) << "run under umockdev-wrapper";
        bus = std::make_unique<UmockdevBus>();
        std::string disk = bus->AddSgDevice(0, 0, 0, 0, 0, 0, "IBM     ", "DISK            ");
        std::string sampler = bus->AddSgDevice(1, 0, 0, 5, 0, 3, "YAMAHA  ", "Sampler A3000   ");
        fake->Add(0, 0, "DISK            ", 0).info.node = disk;
        auto& a3000 = fake->Add(0, 5, "Sampler A3000   ", 3);
        a3000.info.node = sampler;
        // Capturing the shared_ptr keeps one slave state across calls, where copying the slave
        // itself would split it from the fixture's.
        a3000.respond = [s = slave](const ScsiCommand& c) { return (*s)(c); };
        // The bridge has to exist before the loop below, because Answer returns false without one.
        bus->UseBus(fake);
        for (const auto& device : fake->adapters[0]) ASSERT_TRUE(bus->Answer(device.info.node, device.info));
        port = std::make_unique<CScsiPort>(std::make_shared<CLinuxSgDriver>());
        port->m_waitSleep = [](uint32_t) {};
        port->Rescan(0);
    }
    void TearDown() override {
        port.reset();
        bus.reset();
    }
    int SendsTo(const std::string& node) {
        int n = 0;
        for (const auto& call : bus->Bridge()->SgIoCalls()) n += call.devnode == node && call.cdb[0] == 0x0A;
        return n;
    }
};

TEST_F(SmdiOverSgTest, MasterIdentifyIsAnsweredBySlaveIdentify) {
    port->m_haId = 0;
    port->m_target = 5;
    ASSERT_EQ(port->VerifyDevice("Sampler A3000", "YAMAHA", 1, range, step), 1);
    EXPECT_EQ(port->SendMasterIdentify(), SS_COMP) << port->LastErrorText();
    uint8_t reply[256];
    EXPECT_EQ(port->ReceiveMessage(reply, sizeof reply), SMDIM_SLAVEIDENTIFY) << port->LastErrorText();
    auto calls = bus->Bridge()->SgIoCalls();
    // Verification may issue commands of its own, so only the last two calls are compared, and
    // this guards the index size() - 2.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].cdb, (std::vector<uint8_t>{0x0A, 0, 0, 0, 0x0B, 0}));
    EXPECT_EQ(calls[calls.size() - 2].direction, ScsiDirection::Out);
    EXPECT_EQ(calls.back().cdb, (std::vector<uint8_t>{0x08, 0, 0, 1, 0, 0}));
    EXPECT_EQ(calls.back().direction, ScsiDirection::In);
}

TEST_F(SmdiOverSgTest, NoMessageReachesADiskThatFailedVerification) {
    port->m_haId = 0;
    port->m_target = 0;
    EXPECT_EQ(port->VerifyDevice("Sampler A3000", "YAMAHA", 1, range, step), 0);
    EXPECT_EQ(port->SendMasterIdentify(), SS_INVALID_HA);
    uint32_t address = 0;
    EXPECT_EQ(port->FindSampler(nullptr, nullptr, 0, address, range, step, false), 0);
    // The failed search must not open the way either: the port still refuses, and neither node has
    // seen opcode 0x0A.
    EXPECT_EQ(port->SendMasterIdentify(), SS_INVALID_HA);
    EXPECT_EQ(SendsTo("/dev/sg0"), 0);
    EXPECT_EQ(SendsTo("/dev/sg1"), 0);
}

} // namespace
