// The device lock of the Linux backend: flock on the node, so that a second program is told.
#include <gtest/gtest.h>

#if defined(__linux__)

#include <fstream>
#include <unistd.h>

#include "TempDir.h"
#include "scsi/LinuxSgDriver.h"

namespace {

TEST(LinuxSgLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    kestrova::test::TempDir dir;
    ScsiDeviceInfo device;
    device.node = dir.File("sg3"); // any file takes a flock like the node does
    std::ofstream(device.node).put('\0');
    CLinuxSgDriver first, second; // two programs: each its own descriptor
    std::string error;

    auto held = first.LockDevice(device, error);
    ASSERT_TRUE(held) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(second.LockDevice(device, error));
    // The holder is named, as /proc/locks tells it: here this very process.
    EXPECT_NE(error.find(device.node + " is in use by another program, "), std::string::npos) << error;
    EXPECT_NE(error.find(" (process " + std::to_string(getpid()) + "): wait until it is done"),
              std::string::npos)
        << error;
    // A search that rescans meanwhile keeps the lock: it lives on a descriptor of its own.
    first.OpenAdapter(0);
    EXPECT_FALSE(second.LockDevice(device, error));

    held.reset();
    EXPECT_TRUE(second.LockDevice(device, error)) << error;

    // A node this user cannot open is no reason to refuse: the command says why it fails.
    device.node = dir.File("missing");
    EXPECT_TRUE(first.LockDevice(device, error));
    EXPECT_TRUE(error.empty());
}

} // namespace

#endif
