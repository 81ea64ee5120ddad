/*
 * Runs the kestrova-cli program and checks its exit status and output for the doctor and version
 * commands. Each doctor test builds a FakeSysfs tree and passes its two roots with --sys-root and
 * --dev-root, so the answer follows that tree and not the SCSI hardware of the machine under the
 * test. A tree with a ready sampler must give status 0, an empty one status 1 with advice.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FakeSysfs.h"
#include "RunProgram.h"

namespace {

using kestrova::test::FakeSysfs;
using kestrova::test::RunProgram;

TEST(CliDoctorTest, ExitZeroAndJsonOnlyWhenTheSamplerIsReady) {
    FakeSysfs tree;
    tree.LoadSg();
    tree.AddHost(2, "usb-storage", true);
    tree.AddDevice(2, 0, 6, 0, 3, "YAMAHA", "Sampler A3000", 0, 0666);
    auto run = RunProgram(KESTROVA_CLI_PATH,
                          {"doctor", "--json", "--sys-root", tree.Sys(), "--dev-root", tree.Dev()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // With exceptions off, text that is not JSON gives a discarded value, so the test can show the
    // output. The whole of stdout is parsed, so a stray line around the document fails here too.
    auto doc = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.out;
    EXPECT_TRUE(doc["sg_driver"]["loaded"]);
    ASSERT_EQ(doc["adapters"].size(), 1u);
    EXPECT_EQ(doc["adapters"][0]["host"], 2);
    EXPECT_EQ(doc["adapters"][0]["driver"], "usb-storage");
    EXPECT_TRUE(doc["adapters"][0]["usb"]);
    const auto& device = doc["adapters"][0]["devices"][0];
    EXPECT_EQ(device["address"], (nlohmann::json{{"host", 2}, {"channel", 0}, {"target", 6}, {"lun", 0}}));
    EXPECT_EQ(device["node"], tree.Dev() + "/sg0");
    EXPECT_TRUE(device["may_open"]);
    EXPECT_TRUE(device["sampler"]);
    EXPECT_TRUE(doc["sampler_ready"]);
}

TEST(CliDoctorTest, AMachineWithoutScsiSaysWhatToDoAndFails) {
    FakeSysfs tree;
    auto run = RunProgram(KESTROVA_CLI_PATH, {"doctor", "--sys-root", tree.Sys(), "--dev-root", tree.Dev()});
    EXPECT_EQ(run.status, 1);
    // The adapter first: without one the sg driver is not loaded for a good reason.
    EXPECT_EQ(run.out.rfind("[fix]  SCSI adapters: none", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("[note] SCSI generic driver (sg): not loaded; it loads by itself"),
              std::string::npos)
        << run.out;
    // The note above says that the driver loads by itself, so a hint to load it by hand would
    // contradict it.
    EXPECT_EQ(run.out.find("modprobe"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("No sampler is ready yet"), std::string::npos);
}

TEST(CliDoctorTest, VersionFlagPrintsTheVersion) {
    auto run = RunProgram(KESTROVA_CLI_PATH, {"--version"});
    EXPECT_EQ(run.status, 0);
    // rfind from position 0 can match only at the very start, which makes this a starts-with
    // check.
    EXPECT_EQ(run.out.rfind("kestrova-cli ", 0), 0u) << run.out;
    // One version text: the version command says the same.
    auto version = RunProgram(KESTROVA_CLI_PATH, {"version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, run.out);
}

} // namespace
