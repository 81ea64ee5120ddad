// The Linux backend's walk over sysfs reads every attribute as hostile, as the setup check does.
#include <gtest/gtest.h>

#include <unistd.h>

#include "FakeSysfs.h"
#include "scsi/LinuxSgDriver.h"

namespace {

TEST(LinuxSgSysfsTest, HostileAttributesStayPrintableAndFifosDoNotBlock) {
    kestrova::test::FakeSysfs tree;
    tree.LoadSg();
    tree.AddHost(0, "sym53c8xx");
    tree.AddDevice(0, 0, 5, 0, 3, "YAMAHA\x1b]0;x\x07", "Sampler\x1b[2J", 1);
    // A FIFO where the model should be: a read would wait for a writer for ever.
    const std::string model = tree.Sys() + "/class/scsi_generic/sg1/device/model";
    ASSERT_EQ(::unlink(model.c_str()), 0);
    ASSERT_EQ(::mkfifo(model.c_str(), 0644), 0);

    CLinuxSgDriver driver(tree.Sys(), tree.Dev());
    ASSERT_TRUE(driver.OpenAdapter(0));
    std::vector<ScsiDeviceInfo> devices;
    ASSERT_TRUE(driver.ListDevices(0, devices));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].vendor, "YAMAHA?]0;x?");
    EXPECT_EQ(devices[0].model, "");
    EXPECT_EQ(devices[0].target, 5);
}

} // namespace
