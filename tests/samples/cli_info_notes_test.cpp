// kestrova-cli info on files with odd names, audio cut short and loops that do not fit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "FileText.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

using namespace kestrova::test;

namespace {

using kestrova::test::FileText;

class CliInfoNotesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WavLayout loop;
        loop.data = Pcm16(std::vector<int16_t>(300, 1));
        loop.withSmpl = true;
        loop.loopCount = 1;
        loop.loopStart = 10;
        loop.loopEnd = 5000;
        WriteFile(odd, BuildWav(loop));
        WavLayout plain;
        plain.data = Pcm16(std::vector<int16_t>(300, 1));
        std::vector<uint8_t> bytes = BuildWav(plain);
        bytes[40] = 0x00, bytes[41] = 0x10; // the data chunk claims 4096 bytes, 600 follow
        WriteFile(cut, bytes);
        WavLayout pingPong = loop;
        pingPong.loopType = 1;
        pingPong.loopStart = 10;
        pingPong.loopEnd = 99;
        WriteFile(turning, BuildWav(pingPong));
    }

    TempDir dir;
    std::string odd = dir.File("loop\x1B[2J\n.wav");
    std::string cut = dir.File("cut.wav");
    std::string turning = dir.File("pingpong.wav");
};

TEST_F(CliInfoNotesTest, TextEscapesNamesAndSaysWhatIsDoubtful) {
    ProgramRun run = RunProgram(KESTROVA_CLI_PATH, {"info", cut, odd});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(dir.File("loop\\x1B[2J\\n.wav")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" 0? "), std::string::npos) << run.out;
    // Whether send takes the list, in the CLI's words (the window speaks of its button).
    EXPECT_NE(run.out.find("\nReady to send: 2 of 2 sample(s), 0.00 MB\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Transfer button"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(cut + ": the data chunk claims 3496 bytes more than the file holds"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("the loop 10 to 5000 ran past the end of the sample of 300 frames; it ends at the "
                           "end (10 to 299)"),
              std::string::npos)
        << run.err;
}

// In JSON the path keeps its raw characters, since the format does its own escaping and parsing
// gives the same name back. The rows and the notes both follow the order of the arguments.
TEST_F(CliInfoNotesTest, JsonCarriesTheRowsAndTheNotes) {
    ProgramRun run = RunProgram(KESTROVA_CLI_PATH, {"info", "--json", cut, odd});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    ASSERT_EQ(j["rows"].size(), 2u);
    EXPECT_EQ(j["rows"][0]["Sec"], "0.01");
    EXPECT_EQ(j["rows"][1]["L"], "0?");
    EXPECT_EQ(j["rows"][1]["Path"], odd);
    ASSERT_EQ(j["notes"].size(), 2u);
    EXPECT_EQ(j["notes"][0]["path"], cut);
    EXPECT_EQ(j["notes"][1]["path"], odd);
    EXPECT_EQ(j["transfer_enabled"], true);

    // With no readable file the exit status is 1, yet the output must still parse as JSON, with an
    // empty list of rows.
    ProgramRun none = RunProgram(KESTROVA_CLI_PATH, {"info", "--json", dir.File("missing.wav")});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(nlohmann::json::parse(none.out)["rows"].empty()) << none.out;
}

// send says what info says, before it sends: the file cut short, the loop sent forward.
TEST_F(CliInfoNotesTest, SendSaysWhatInfoSays) {
    const std::string dump = dir.File("dump");
    ProgramRun run = RunProgram(KESTROVA_CLI_PATH, {"send", cut, turning, "--emulate", "0:5=A3000",
                                                    "--emulate-dump", dump, "--poll-delay", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(cut +
                           ": the data chunk claims 3496 bytes more than the file holds (the file is cut "
                           "short)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(turning + ": ping-pong loop sent as a forward loop"), std::string::npos)
        << run.err;
    ProgramRun info = RunProgram(KESTROVA_CLI_PATH, {"info", turning});
    EXPECT_NE(info.err.find(turning + ": ping-pong loop sent as a forward loop"), std::string::npos)
        << info.err;
    // What the sampler holds: a forward loop over the same frames.
    const nlohmann::json m = nlohmann::json::parse(FileText(dump + "/manifest.json"))["samples"];
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1]["loop_control"], 0);
    EXPECT_EQ(m[1]["loop_start"], 10);
    EXPECT_EQ(m[1]["loop_end"], 99);
}

} // namespace
