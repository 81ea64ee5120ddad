// File names that are not UTF-8 or hold control characters, through send and find.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FileText.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using kestrova::test::FileText;

using namespace kestrova::test;

class CliOddNamesTest : public ::testing::Test {
  protected:
    // Must stay the first member: files and dump are built from it, and members are initialised in
    // declaration order.
    TempDir home;
    std::string files = home.File("files");
    std::string dump = home.File("dump");

    void SetUp() override { mkdir(files.c_str(), 0700); }

    // An empty config means the test's own home folder, so settings stay inside the temporary
    // tree; only the settings-folder test passes another one.
    ProgramRun Cli(const std::vector<std::string>& args, const std::string& config = "") {
        return RunProgram(KESTROVA_CLI_PATH, args,
                          {{{"XDG_CONFIG_HOME", config.empty() ? home.Path() : config}}, {}});
    }

    std::string Wav(const std::string& name) {
        WavLayout layout;
        layout.data = Pcm16(Sine(440, 44100, 500));
        std::string path = files + "/" + name;
        WriteFile(path, BuildWav(layout));
        return path;
    }
};

// Not UTF-8, a newline and a terminal escape in one name.
const std::string kOddName = "bad\xFF\n\x1B[31m.wav";

TEST_F(CliOddNamesTest, SendJsonReplacesWhatIsNotUtf8AndTheSamplerGetsAPlainName) {
    Wav(kOddName);
    ProgramRun run =
        Cli({"send", files, "--emulate", "0:5=A3000", "--emulate-dump", dump, "--json", "--poll-delay", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json r = nlohmann::json::parse(run.out);
    EXPECT_EQ(r["outcome"], "completed");
    ASSERT_EQ(r["sent"].size(), 1u);
    EXPECT_EQ(r["sent"][0]["path"], files + "/bad\xEF\xBF\xBD\n\x1B[31m.wav");
    EXPECT_EQ(r["sent"][0]["name"], "bad___[31m");
    nlohmann::json samples = nlohmann::json::parse(FileText(dump + "/manifest.json"))["samples"];
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0]["name"], "bad___[31m");
}

// The raw newline is not searched for by itself, since the output has line ends of its own; the
// last check covers it by expecting the path with backslash escapes spelled out.
TEST_F(CliOddNamesTest, SendTextEscapesControlCharacters) {
    const std::string path = Wav(kOddName);
    ProgramRun run = Cli({"send", path, "--emulate", "0:5=A3000", "--poll-delay", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\xFF'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(" + files + "/bad\\xFF\\n\\x1B[31m.wav)"), std::string::npos) << run.out;
}

TEST_F(CliOddNamesTest, FindJsonWithASettingsFolderThatIsNotUtf8) {
    // The byte FE can occur nowhere in UTF-8. Were it copied unchanged into the settings path,
    // parsing the output below would throw.
    const std::string config = home.File("conf\xFE");
    mkdir(config.c_str(), 0700);
    ProgramRun run = Cli({"find", "--emulate", "0:5=A3000", "--json"}, config);
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json r = nlohmann::json::parse(run.out);
    EXPECT_EQ(r["found"], true);
    EXPECT_NE(r["settings"].get<std::string>().find("conf\xEF\xBF\xBD"), std::string::npos) << run.out;
}

// Before anything is sent, a loop that does not fit is named; the sampler's refusal then leads with it.
TEST_F(CliOddNamesTest, ALoopThatDoesNotFitIsNamedBeforeAndAfterSending) {
    WavLayout layout;
    layout.data = Pcm16(Sine(440, 44100, 300));
    layout.withSmpl = true;
    layout.loopCount = 1;
    // Both ends lie past the 300 frames written above, so the loop misses the sample entirely.
    layout.loopStart = 400;
    layout.loopEnd = 5000;
    const std::string path = files + "/far.wav";
    WriteFile(path, BuildWav(layout));
    ProgramRun run = Cli({"send", path, "--emulate", "0:5=A3000", "--poll-delay", "0"});
    EXPECT_EQ(run.status, 1);
    // Both texts are looked for on standard error, so comparing their positions shows which was
    // printed first.
    const size_t before = run.err.find(path + ": the loop 400 to 5000 does not fit the sample of 300 frames");
    const size_t refused = run.err.find("The sampler refused \"far\": its loop 400 to 5000");
    ASSERT_NE(before, std::string::npos) << run.err;
    ASSERT_NE(refused, std::string::npos) << run.err;
    EXPECT_LT(before, refused);
    EXPECT_NE(run.out.find("Not sent (1)"), std::string::npos) << run.out;
}

} // namespace
