// The sampler's refusals through send and each memory command, in the CLI's words: one error code and one
// advice each, on standard error and in the JSON.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using CliResult = kestrova::test::ProgramRun;

class CliRefusalsTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string memory = home.File("memory");
    std::string received = home.File("received");
    std::string wav = home.File("tone.wav");

    void SetUp() override {
        mkdir(received.c_str(), 0700);
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 3000));
        kestrova::test::WriteFile(wav, kestrova::test::BuildWav(layout));
    }

    CliResult Cli(const std::string& faults, std::vector<std::string> args) {
        args.insert(args.begin() + 1,
                    {"--emulate", "0:5=A3000+samples=16" + faults, "--emulate-memory", memory});
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    }
};

TEST_F(CliRefusalsTest, EachRefusalHasOneErrorAndOneAdviceInEveryCommand) {
    ASSERT_EQ(Cli("", {"send", wav, "--poll-delay", "0"}).status, 0);
    const struct {
        const char* command;
        std::vector<std::string> args;
        const char* where;
        bool writes;
    } commands[] = {
        // --replace: the memory holds sample 1 from the send above.
        {"send", {"send", wav, "--replace", "--poll-delay", "0", "--json"}, "sampleheader", true},
        {"list", {"list", "--json"}, "headerrequest", false},
        {"receive", {"receive", "1", "-o", received, "--force", "--json"}, "headerrequest", false},
        {"delete", {"delete", "1", "--json"}, "delete", true},
        {"rename", {"rename", "1", "renamed", "--json"}, "rename", true},
    };
    const struct {
        const char* fault;
        const char* error;  // the JSON's error
        const char* advice; // the CLI's advice begins so
    } refusals[] = {
        {"reject=0002/0002", "bulk-protect", "make sure that the sampler's Bulk protect switch is off"},
        {"reject=0020/0004", "no-memory", "not enough sample memory: delete samples in the sampler"},
        {"reject=0020/0007", "unsupported-format", "the sampler cannot take this format"},
        {"reject=0005/0000", "busy", "the sampler is busy"},
    };
    for (const auto& refusal : refusals) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(refusal.fault) + " / " + c.command);
            CliResult run = Cli(std::string("+") + refusal.fault + "@" + c.where, c.args);
            EXPECT_EQ(run.status, 1) << run.err;
            const nlohmann::json r = nlohmann::json::parse(run.out);
            EXPECT_EQ(r["outcome"], "failed");
            // "Not appropriate now" is the bulk protection only where the command writes.
            const bool protect = std::string(refusal.error) == "bulk-protect";
            const std::string error = protect && !c.writes ? "rejected" : refusal.error;
            const std::string advice =
                protect && !c.writes ? "check the sampler, then try again" : refusal.advice;
            EXPECT_EQ(r["error"], error);
            // The advice: a code for scripts, its words in advice_text and on standard error.
            ASSERT_TRUE(r["advice"].is_string()) << run.out;
            ASSERT_TRUE(r["advice_text"].is_string()) << run.out;
            EXPECT_EQ(r["advice_text"].get<std::string>().rfind(advice, 0), 0u) << run.out;
            EXPECT_NE(run.err.find("\n(" + r["advice_text"].get<std::string>() + ")"), std::string::npos)
                << run.err;
            EXPECT_EQ(run.err.find("Preferences"), std::string::npos) << run.err;
        }
    }
}

} // namespace
