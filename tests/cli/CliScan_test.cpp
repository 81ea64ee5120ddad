#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RunProgram.h"
#include "TempDir.h"

namespace {

using CliRun = kestrova::test::ProgramRun;

CliRun RunCli(const std::vector<std::string>& args) {
    return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args);
}

// The short form 1:2 gives host and target; channel and LUN come out as 0, hence [1:0:2:0].
// Searching with rfind from position 0 matches a line's beginning only.
TEST(CliScanTest, EmulatedBusOneLinePerDevice) {
    CliRun run = RunCli({"scan", "--emulate", "0:0=disk,0:5=A3000,1:2=A5000"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 3u) << run.out;
    // lsscsi's form: [H:C:T:L] (as --device takes it), type, vendor, product, revision, node.
    EXPECT_EQ(got[0].rfind("[0:0:0:0]     disk    ", 0), 0u) << got[0];
    EXPECT_EQ(got[1], "[0:0:5:0]     process YAMAHA   Sampler A3000    2.00  emulated 0:5:0");
    EXPECT_EQ(got[2].rfind("[1:0:2:0]     process YAMAHA   Sampler A5000", 0), 0u) << got[2];
}

TEST(CliScanTest, JsonHasEveryFieldInOrder) {
    CliRun run = RunCli({"scan", "--emulate", "0:5=A4000", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    auto doc = nlohmann::ordered_json::parse(run.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.out;
    ASSERT_EQ(doc["devices"].size(), 1u);
    const auto& device = doc["devices"][0];
    std::vector<std::string> keys;
    for (const auto& item : device.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"address", "node", "type", "type_name", "vendor", "product",
                                              "revision", "accessible", "error", "message"}));
    EXPECT_TRUE(device["error"].is_null());
    EXPECT_EQ(device["address"]["target"], 5);
    EXPECT_EQ(device["type_name"], "process");
    EXPECT_EQ(device["product"], "Sampler A4000");
    EXPECT_EQ(device["vendor"], "YAMAHA");
    EXPECT_EQ(device["accessible"], true);
}

TEST(CliScanTest, BadDescriptionIsAnErrorNotAnEmptyBus) {
    CliRun run = RunCli({"scan", "--emulate", "0:5=A9000"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("A9000"), std::string::npos) << run.err;
}

} // namespace
