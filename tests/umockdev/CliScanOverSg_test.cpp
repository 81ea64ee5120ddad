#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FakeScsiDriver.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "UmockdevBus.h"

namespace {

using CliRun = kestrova::test::ProgramRun;

// Runs kestrova-cli in this testbed (the child inherits the preload and UMOCKDEV_DIR; its SG ioctls
// come back to this process's handler). withoutFileOverride: the child cannot open mode-000 files.
CliRun RunCli(const std::vector<std::string>& args, bool withoutFileOverride) {
    kestrova::test::ProgramOptions options;
    if (withoutFileOverride) {
        options.inChild = [] {
            prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        };
    }
    return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, options);
}

class CliScanOverSgTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeScsiDriver> fake = std::make_shared<FakeScsiDriver>();
    std::unique_ptr<UmockdevBus> bus;

    void SetUp() override {
        ASSERT_TRUE(UnderUmockdev()) << "run under umockdev-wrapper";
        bus = std::make_unique<UmockdevBus>();
        fake->Add(0, 0, "DISK            ", 0).info.node =
            bus->AddSgDevice(0, 0, 0, 0, 0, 0, "IBM     ", "DISK            ");
        fake->Add(0, 5, "Sampler A3000   ", 3).info.node =
            bus->AddSgDevice(1, 0, 0, 5, 0, 3, "YAMAHA  ", "Sampler A3000   ");
        fake->adapters[0][0].vendor = "IBM     ";
        bus->UseBus(fake);
        for (const auto& device : fake->adapters[0])
            ASSERT_TRUE(bus->Answer(device.info.node, device.info));
    }
};

// A second program finds the sampler's node locked: it says by whom and sends nothing.
// Hangs now and then under load: the test holds the emulated node open while the CLI opens it again.
// LinuxSgDriverLockTest covers the lock itself on a plain file.
TEST_F(CliScanOverSgTest, DISABLED_ASamplerHeldByAnotherProgramIsNotTouched) {
    const std::string node = fake->adapters[0][1].info.node;
    int held = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0) << node;
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const size_t before = fake->cdbs.size();
    kestrova::test::TempDir home; // find remembers the sampler: not in the user's own settings
    kestrova::test::ProgramOptions options;
    options.env = {{"XDG_CONFIG_HOME", home.Path()}};
    CliRun run = kestrova::test::RunProgram(KESTROVA_CLI_PATH, {"find"}, options);
    close(held);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(node + " is in use by another program, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(process " + std::to_string(getpid()) + ")"), std::string::npos) << run.err;
    EXPECT_EQ(fake->cdbs.size(), before); // not even an INQUIRY went out

    run = kestrova::test::RunProgram(KESTROVA_CLI_PATH, {"find"}, options);
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(CliScanOverSgTest, ListsEveryDeviceInTheListingFormat) {
    CliRun run = RunCli({"scan"}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    // lsscsi's form; the fake devices give no revision.
    EXPECT_EQ(run.out, "[0:0:0:0]     disk    IBM      DISK             -     /dev/sg0\n"
                       "[0:0:5:0]     process YAMAHA   Sampler A3000    -     /dev/sg1\n");
}

TEST_F(CliScanOverSgTest, JsonNamesNodeAndAccess) {
    CliRun run = RunCli({"scan", "--json"}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    auto doc = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.out;
    ASSERT_EQ(doc["devices"].size(), 2u);
    const auto& sampler = doc["devices"][1];
    EXPECT_EQ(sampler["address"], (nlohmann::json{{"host", 0}, {"channel", 0}, {"target", 5}, {"lun", 0}}));
    EXPECT_EQ(sampler["node"], "/dev/sg1");
    EXPECT_EQ(sampler["type"], 3);
    EXPECT_EQ(sampler["vendor"], "YAMAHA");
    EXPECT_EQ(sampler["product"], "Sampler A3000");
    EXPECT_EQ(sampler["accessible"], true);
    EXPECT_TRUE(sampler["error"].is_null());
}

TEST_F(CliScanOverSgTest, NodeWithoutPermissionNamesTheGroupAndFails) {
    ASSERT_EQ(chmod(bus->NodeFile("/dev/sg1").c_str(), 0), 0);
    CliRun run = RunCli({"scan"}, true);
    EXPECT_EQ(run.status, 3);
    // Still listed, from what sysfs tells about it.
    EXPECT_NE(run.out.find("[0:0:5:0]     process YAMAHA   Sampler A3000"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("permission denied on /dev/sg1: add yourself to the group"), std::string::npos)
        << run.err;
}

TEST(CliScanNoScsiTest, SaysSoAndFails) {
    ASSERT_TRUE(UnderUmockdev());
    UmockdevBus empty;
    CliRun run = RunCli({"scan"}, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no SCSI adapter found"), std::string::npos) << run.err;

    ASSERT_TRUE(empty.AddScsiHost(0));
    run = RunCli({"scan"}, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("1 SCSI adapter(s) found, but no device"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("modprobe sg"), std::string::npos) << run.err;
}

} // namespace
