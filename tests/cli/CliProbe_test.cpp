// kestrova-cli probe as an owner runs it: the report on standard output or as JSON, and a --write that
// names a held number refused before anything is written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using CliResult = kestrova::test::ProgramRun;

class CliProbeTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string memory = home.File("memory");

    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--emulate", "0:5=A4000+samples=16", "--emulate-memory", memory});
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    }
    void HoldOneSample() {
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 500));
        kestrova::test::WriteFile(home.File("kick.wav"), kestrova::test::BuildWav(layout));
        ASSERT_EQ(Cli({"send", home.File("kick.wav")}).status, 0);
    }
};

TEST_F(CliProbeTest, ReportsEveryQuestionAndLeavesTheMemoryAsItWas) {
    HoldOneSample();
    const CliResult text = Cli({"probe", "--write", "9"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Packet length: asked for 65536, acknowledged 4096"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("smdi.loop-end: yes: read back as sent"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("deleted; number 9 is empty again"), std::string::npos) << text.out;

    const CliResult json = Cli({"probe", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["outcome"], "completed");
    EXPECT_EQ(doc["probe"]["listing"]["held"], nlohmann::json::array({1}));
    EXPECT_EQ(doc["probe"]["write"], nullptr);
    ASSERT_GT(doc["probe"]["questions"].size(), 20u);
    for (const auto& q : doc["probe"]["questions"])
        EXPECT_TRUE(q["answer"].is_string() && !q["answer"].get<std::string>().empty()) << q.dump();

    const CliResult list = Cli({"list", "--json"});
    ASSERT_EQ(list.status, 0);
    EXPECT_EQ(nlohmann::json::parse(list.out)["samples"].size(), 1u);
}

TEST_F(CliProbeTest, WithAMidiPortTheIdentityReplyIsReported) {
    const CliResult r = Cli({"probe", "--midi", "emu:0:5", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["probe"]["midi"]["identified"], true);
    for (const auto& q : doc["probe"]["questions"]) {
        if (q["id"] != "midi.identity-reply") continue;
        EXPECT_NE(q["answer"].get<std::string>().find("member 5a 03"), std::string::npos) << q.dump();
    }
}

TEST_F(CliProbeTest, AWriteToAHeldNumberIsRefused) {
    HoldOneSample();
    const CliResult r = Cli({"probe", "--write", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Sample number 1 holds \"kick\""), std::string::npos) << r.err;
    const CliResult list = Cli({"list", "--json"});
    EXPECT_EQ(nlohmann::json::parse(list.out)["samples"][0]["name"], "kick");
}

} // namespace
