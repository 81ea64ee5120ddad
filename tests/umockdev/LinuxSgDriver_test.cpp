#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FakeScsiDriver.h"
#include "NoFileOverride.h"
#include "SupportedSamplers.h"
#include "UmockdevBus.h"
#include "scsi/CScsiPort.h"
#include "scsi/LinuxSgDriver.h"

namespace {

// Fixed-format sense (0x70) with key 6, UNIT ATTENTION, and additional sense code 0x29 in byte 12.
// Byte 7 counts the bytes after it: 8 + 10 gives the 18 of the array.
ScsiCommandResult CheckCondition() {
    ScsiCommandResult result;
    // The command did reach the device, so the ioctl succeeds and the failure shows in the SCSI
    // status and sense.
    result.transportOk = true;
    result.scsiStatus = 2;
    const uint8_t sense[18] = {0x70, 0, 0x06, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x29, 0x00, 0, 0, 0, 0};
    std::memcpy(result.sense, sense, sizeof sense);
    result.senseLen = sizeof sense;
    return result;
}

// Hosts 0, 1 and 2 (adapters 0, 1 and 2; host 1 has no device): a disk at 0:0:0:0 (sg0), an A3000 at 0:0:5:0
// (sg1), a device answering CHECK CONDITION at 2:0:3:0 (sg2), one whose ioctl fails with EIO at 2:0:4:0
// (sg3).
class LinuxSgDriverTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeScsiDriver> fake = std::make_shared<FakeScsiDriver>();
    std::unique_ptr<UmockdevBus> bus;
    std::unique_ptr<CScsiPort> port;

    void SetUp() override {
        ASSERT_TRUE(UnderUmockdev()) << "run under umockdev-wrapper";
        bus = std::make_unique<UmockdevBus>();
        // Hosts are added on their own so that host 1 exists although no device hangs on it.
        for (int host : {0, 1, 2})
            ASSERT_TRUE(bus->AddScsiHost(host));
        Add(0, 0, 0, 0, "DISK            ", 0, "IBM     ");
        Add(1, 0, 5, 0, "Sampler A3000   ", 3, "YAMAHA  ");
        Add(2, 2, 3, 0, "Sampler A4000   ", 3, "YAMAHA  ").respond =
            [](const ScsiCommand& c) -> std::optional<ScsiCommandResult> {
            if (c.cdb[0] == 0x00) return CheckCondition();
            // Leaves other commands to the fake's usual answer, so an INQUIRY still identifies
            // this device as an A4000.
            return std::nullopt;
        };
        Add(3, 2, 4, 0, "Sampler A5000   ", 3, "YAMAHA  ").respond = [](const ScsiCommand&) {
            ScsiCommandResult result;
            // An OS error makes the bridge fail the ioctl itself, so no SCSI status or sense comes
            // back.
            result.osError = EIO;
            return std::optional<ScsiCommandResult>(result);
        };
        // The bus must be in use before Answer can tie a node to it, and Add has already stored
        // the node names that the loop reads.
        bus->UseBus(fake);
        for (const auto& devices : fake->adapters)
            for (const auto& device : devices)
                ASSERT_TRUE(bus->Answer(device.info.node, device.info));
    }
    void TearDown() override {
        port.reset();
        bus.reset();
    }

    // Enters one device on both sides. Host, target and lun have to agree between them, because
    // the driver learns the address from sysfs while the fake looks the device up by its own
    // entry. The reference returned lets the caller set vendor-specific replies through respond.
    FakeDevice& Add(int sg, int host, int target, int lun, const std::string& product, int type,
                    const std::string& vendor) {
        std::string node = bus->AddSgDevice(sg, host, 0, target, lun, type, vendor, product);
        EXPECT_FALSE(node.empty());
        FakeDevice& device =
            fake->Add(uint8_t(host), uint8_t(target), product, uint8_t(type), 0, uint8_t(lun));
        device.info.node = node;
        device.vendor = vendor;
        return device;
    }

    void Scan() {
        port = std::make_unique<CScsiPort>(std::make_shared<CLinuxSgDriver>());
        port->Rescan(0);
    }

    // The CDB is left at its default: opcode 0x00 is TEST UNIT READY, a six-byte command without
    // data. The fake at 2:0:3:0 answers just this opcode with CHECK CONDITION.
    ScsiRequestBlock TestUnitReady(uint8_t ha, uint8_t target) {
        ScsiRequestBlock srb;
        srb.SRB_HaId = ha;
        srb.SRB_Target = target;
        srb.SRB_CDBLen = 6;
        srb.SRB_SenseLen = 14;
        return srb;
    }
};

TEST_F(LinuxSgDriverTest, ScanNumbersHostsWithoutGapsAndReadsSysfs) {
    Scan();
    EXPECT_EQ(port->m_adapterCount, 3);
    // The address list runs opposite to Devices(): the device found last, sg3, is at the head,
    // while Devices() starts with sg0.
    EXPECT_EQ(port->m_addresses,
              (std::list<uint32_t>{MakeScsiAddress(2, 0, 4, 0), MakeScsiAddress(2, 0, 3, 0),
                                   MakeScsiAddress(0, 0, 5, 0), MakeScsiAddress(0, 0, 0, 0)}));
    const auto& devices = port->Devices();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].info.node, "/dev/sg0");
    EXPECT_EQ(devices[0].info.peripheral, 0);
    EXPECT_EQ(devices[1].info.node, "/dev/sg1");
    EXPECT_EQ(devices[1].info.peripheral, 3);
    EXPECT_EQ(devices[1].info.model.rfind("Sampler A3000", 0), 0u);
    EXPECT_EQ(devices[1].info.vendor, "YAMAHA");
    for (const auto& device : devices)
        EXPECT_TRUE(device.info.accessible) << device.info.accessError;
    // The scan asks a node for its SG version, so at least one such ioctl must have arrived.
    EXPECT_GE(bus->Bridge()->VersionCalls(), 1);
    auto empty = TestUnitReady(1, 0); // host 1 has no device
    port->ExecuteRequest(empty);
    EXPECT_EQ(empty.SRB_Status, SS_NO_DEVICE);
}

TEST_F(LinuxSgDriverTest, SearchFindsTheSamplerThroughSgIo) {
    Scan();
    uint32_t address = 0;
    CProgressCallback range([](int) {});
    CProgressCallback step([](int) {});
    // Head of the list first: sg3 fails, sg2 is an A4000.
    EXPECT_EQ(port->FindSampler(kProducts, kVendors, 3, address, range, step, false), 2);
    // The A3000 at 0:0:5:0 would match too, but it comes after sg2 in the list, and the search
    // stops at the first match.
    EXPECT_EQ(address, MakeScsiAddress(2, 0, 3, 0));

    // VerifyDevice takes its device from these port members, not from an argument.
    port->m_haId = 0;
    port->m_target = 5;
    EXPECT_EQ(port->VerifyDevice("Sampler A3000", "YAMAHA", 1, range, step), 1);
    auto calls = bus->Bridge()->SgIoCalls();
    ASSERT_FALSE(calls.empty());
    const auto& inquiry = calls.back();
    EXPECT_EQ(inquiry.devnode, "/dev/sg1");
    EXPECT_EQ(inquiry.interfaceId, 'S');
    EXPECT_EQ(inquiry.direction, ScsiDirection::In);
    EXPECT_EQ(inquiry.timeoutMs, 10000u);
    // The buffer length and the CDB's allocation length are separate: the header offers 44 bytes,
    // while CDB bytes 3 and 4 ask for 0x0020 = 32.
    EXPECT_EQ(inquiry.dataLen, 44u);
    EXPECT_EQ(inquiry.cdb, (std::vector<uint8_t>{0x12, 0, 0, 0, 0x20, 0}));
}

TEST_F(LinuxSgDriverTest, CheckConditionBringsTheSense) {
    Scan();
    auto srb = TestUnitReady(2, 3);
    port->ExecuteRequest(srb);
    EXPECT_EQ(srb.SRB_Status, SS_ERR);
    EXPECT_EQ(srb.SRB_TargStat, 2);
    EXPECT_EQ(srb.SenseArea[0], 0x70);
    EXPECT_EQ(srb.SenseArea[2], 0x06);
    EXPECT_EQ(srb.SenseArea[12], 0x29);
    EXPECT_NE(port->LastErrorText().find("UNIT ATTENTION"), std::string::npos) << port->LastErrorText();
    // A command without data must not claim a transfer direction.
    EXPECT_EQ(bus->Bridge()->SgIoCalls().back().direction, ScsiDirection::None);
}

TEST_F(LinuxSgDriverTest, FailingIoctlIsAReadableError) {
    Scan();
    auto srb = TestUnitReady(2, 4);
    port->ExecuteRequest(srb);
    // Differs from SS_ERR, which the CHECK CONDITION test gets: here the ioctl failed and the
    // device gave no status.
    EXPECT_EQ(srb.SRB_Status, SS_PASSTHROUGH_FAILED);
    EXPECT_NE(port->LastErrorText().find("input/output error on /dev/sg3"), std::string::npos)
        << port->LastErrorText();
}

TEST_F(LinuxSgDriverTest, NodeWithoutPermissionIsListedButRefused) {
    ASSERT_EQ(chmod(bus->NodeFile("/dev/sg1").c_str(), 0), 0) << std::strerror(errno);
    {
        // The override is gone just during the scan, when access is tested. It is back before the
        // request below, which shows that the refusal comes from the scan's result.
        ScopedNoFileOverride noOverride;
        // Without root there may be no override to drop, and mode 000 already refuses the open.
        ASSERT_TRUE(noOverride.Ok() || geteuid() != 0);
        Scan();
    }
    ASSERT_EQ(port->Devices().size(), 4u);
    const ScsiDeviceInfo& sampler = port->Devices()[1].info;
    EXPECT_FALSE(sampler.accessible);
    EXPECT_NE(sampler.accessError.find("permission denied on /dev/sg1: add yourself to the group"),
              std::string::npos)
        << sampler.accessError;
    auto srb = TestUnitReady(0, 5);
    port->ExecuteRequest(srb);
    EXPECT_EQ(srb.SRB_Status, SS_PASSTHROUGH_FAILED);
    // The request repeats the text stored by the scan, so the user still sees the hint about the
    // group.
    EXPECT_EQ(port->LastErrorText(), sampler.accessError);
}

// A USB adapter plugged in twice leaves gaps: addresses keep the kernel's host numbers, as lsscsi shows them.
TEST(LinuxSgDriverGapsTest, AddressesKeepTheKernelsHostNumbers) {
    ASSERT_TRUE(UnderUmockdev());
    UmockdevBus bus;
    ASSERT_TRUE(bus.AddScsiHost(0));
    ASSERT_TRUE(bus.AddScsiHost(4));
    ASSERT_FALSE(bus.AddSgDevice(0, 0, 0, 0, 0, 0, "ATA     ", "DISK            ").empty());
    ASSERT_FALSE(bus.AddSgDevice(1, 4, 0, 5, 0, 3, "YAMAHA  ", "Sampler A3000   ").empty());
    CScsiPort port(std::make_shared<CLinuxSgDriver>());
    port.Rescan(0);
    // The count is the highest host number plus one, not the number of hosts: hosts 0 and 4 give
    // 5. A loop over adapters therefore also meets the gaps.
    EXPECT_EQ(port.m_adapterCount, 5);
    EXPECT_EQ(port.m_addresses,
              (std::list<uint32_t>{MakeScsiAddress(4, 0, 5, 0), MakeScsiAddress(0, 0, 0, 0)}));
    ASSERT_EQ(port.Devices().size(), 2u);
    EXPECT_EQ(port.Devices()[1].info.adapter, 4);
    EXPECT_EQ(port.Devices()[1].info.node, "/dev/sg1");
    // Host 2 is below the count of 5 but does not exist, so even an adapter inquiry has to report
    // no device.
    ScsiRequestBlock gap;
    gap.SRB_HaId = 2;
    gap.SRB_Cmd = SC_HA_INQUIRY;
    port.ExecuteRequest(gap);
    EXPECT_EQ(gap.SRB_Status, SS_NO_DEVICE);
}

TEST(LinuxSgDriverEmptyTest, NoScsiGenericClassMeansNoAdapter) {
    ASSERT_TRUE(UnderUmockdev());
    UmockdevBus empty;
    // Kept outside the port as well, because DiscoveryError is read from the driver itself.
    auto driver = std::make_shared<CLinuxSgDriver>();
    CScsiPort port(driver);
    port.Rescan(0);
    EXPECT_EQ(port.m_adapterCount, 0);
    EXPECT_NE(driver->DiscoveryError().find("/sys/class/scsi_generic"), std::string::npos);
}

} // namespace

// The lock on a plain file: the same flock path as on a node, without the emulated node in between.
TEST(LinuxSgDriverLockTest, ADeviceHeldByAnotherOpenIsRefusedAndNamesTheHolder) {
    char path[] = "/tmp/kestrova-lock-XXXXXX";
    const int held = mkstemp(path);
    ASSERT_GE(held, 0);
    // flock belongs to the open file description, not the process. A second open in this same
    // process therefore conflicts, and no helper program is needed.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    CLinuxSgDriver driver;
    ScsiDeviceInfo device;
    device.node = path;
    std::string error;
    EXPECT_EQ(driver.LockDevice(device, error), nullptr);
    EXPECT_NE(error.find(std::string(path) + " is in use by another program"), std::string::npos) << error;
    // Closing the one descriptor of that description releases its lock, so the next attempt can
    // succeed.
    close(held);
    // error still holds the first refusal here; the check below requires a successful lock to
    // clear it.
    auto lock = driver.LockDevice(device, error);
    EXPECT_NE(lock, nullptr);
    EXPECT_TRUE(error.empty()) << error;
    unlink(path);
}
