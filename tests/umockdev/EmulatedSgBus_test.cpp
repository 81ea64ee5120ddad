#include <gtest/gtest.h>

#include "UmockdevBus.h"
#include "emulator/CEmulatedBus.h"
#include "scsi/CScsiPort.h"
#include "scsi/LinuxSgDriver.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

namespace {

// FindSampler returns a one-based position in this table: the A4000 at index 1 gives 2, and 0
// means no match.
const char* const kProducts[] = {"Sampler A3000", "Sampler A4000", "Sampler A5000"};
const char* const kVendors[] = {"YAMAHA", "YAMAHA", "YAMAHA"};

// The emulated bus behind faked sg nodes: the real backend's SG_IO calls reach the emulated devices,
// which check every command as strictly as the hardware.
class EmulatedSgBusTest : public ::testing::Test {
  protected:
    std::shared_ptr<CEmulatedBus> emulated;
    std::unique_ptr<UmockdevBus> bus;
    std::unique_ptr<CScsiPort> port;
    CProgressCallback range{[](int) {}};
    CProgressCallback step{[](int) {}};

    void Build(const std::string& description) {
        ASSERT_TRUE(UnderUmockdev()) << "run under umockdev-wrapper";
        std::string error;
        emulated = CEmulatedBus::Create(description, error);
        ASSERT_TRUE(emulated) << error;
        bus = std::make_unique<UmockdevBus>();
        bus->UseBus(emulated);
        int sg = 0;
        // Stops at the first adapter number the bus refuses. sg is not reset per adapter, so node
        // numbers stay unique across the bus.
        for (uint8_t adapter = 0; emulated->OpenAdapter(adapter); ++adapter) {
            std::vector<ScsiDeviceInfo> devices;
            emulated->ListDevices(adapter, devices);
            for (const auto& device : devices) {
                // The low five bits of the peripheral byte are the SCSI device type: 0 is a disk,
                // 3 a processor device.
                bool disk = (device.peripheral & 0x1F) == 0;
                std::string node = bus->AddSgDevice(sg++, adapter, device.path, device.target, device.lun,
                                                    device.peripheral & 0x1F, disk ? "EMULATED" : "YAMAHA  ",
                                                    disk ? "DISK" : "Sampler");
                ASSERT_TRUE(bus->Answer(node, device));
            }
        }
        // Comes after the nodes are answered, because Rescan already sends ioctls to them.
        port = std::make_unique<CScsiPort>(std::make_shared<CLinuxSgDriver>());
        port->m_waitSleep = [](uint32_t) {};
        port->Rescan(0);
    }
    void TearDown() override {
        port.reset();
        bus.reset();
    }
};

TEST_F(EmulatedSgBusTest, SearchThenIdentifyThroughTheKernelInterface) {
    Build("0:0=disk,0:5=A4000");
    uint32_t address = 0;
    EXPECT_EQ(port->FindSampler(kProducts, kVendors, 3, address, range, step, false), 2);
    EXPECT_EQ(address, MakeScsiAddress(0, 0, 5, 0));
    EXPECT_EQ(SendMasterIdentify(*port), SS_COMP) << port->LastErrorText();
    uint8_t reply[256];
    EXPECT_EQ(ReceiveMessage(*port, reply, sizeof reply), SMDIM_SLAVEIDENTIFY) << port->LastErrorText();
    EXPECT_TRUE(emulated->Disks().at(0)->Writes().empty());
    auto calls = bus->Bridge()->SgIoCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].cdb, (std::vector<uint8_t>{0x0A, 0, 0, 0, 0x0B, 0}));
    EXPECT_EQ(calls[calls.size() - 2].direction, ScsiDirection::Out);
    EXPECT_EQ(calls.back().cdb, (std::vector<uint8_t>{0x08, 0, 0, 1, 0, 0}));
    EXPECT_EQ(calls.back().direction, ScsiDirection::In);
}

TEST_F(EmulatedSgBusTest, NoMessageReachesADiskThatFailedVerification) {
    Build("0:0=disk");
    port->m_target = 0;
    EXPECT_EQ(port->VerifyDevice("Sampler A3000", "YAMAHA", 1, range, step), 0);
    EXPECT_EQ(SendMasterIdentify(*port), SS_INVALID_HA);
    uint32_t address = 0;
    EXPECT_EQ(port->FindSampler(kProducts, kVendors, 3, address, range, step, false), 0);
    EXPECT_EQ(SendMasterIdentify(*port), SS_INVALID_HA);
    EXPECT_TRUE(emulated->Disks().at(0)->Writes().empty());
    for (const auto& call : bus->Bridge()->SgIoCalls())
        EXPECT_EQ(call.cdb.at(0), 0x12); // INQUIRY only
}

TEST_F(EmulatedSgBusTest, SenseOfAFailedSendComesBackThroughSgIo) {
    Build("0:5=A3000+checkcondition@identify");
    port->m_target = 5;
    ASSERT_EQ(port->VerifyDevice("Sampler A3000", "YAMAHA", 1, range, step), 1);
    EXPECT_EQ(SendMasterIdentify(*port), SS_ERR);
    EXPECT_EQ(port->LastRequest().SRB_TargStat, 2);
    EXPECT_EQ(port->LastRequest().SenseArea[2] & 0x0F, 0x04); // HARDWARE ERROR
    EXPECT_NE(port->LastErrorText().find("HARDWARE ERROR"), std::string::npos) << port->LastErrorText();
}

} // namespace
