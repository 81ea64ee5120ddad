#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FileText.h"
#include "TempDir.h"
#include "WavWriter.h"

using namespace kestrova::test;

namespace {

using kestrova::test::FileText;

// The status stays -1 when the pipe cannot be opened, and it is also -1 when the program did not
// exit normally.
struct RunResult {
    int status = -1;
    std::string out;
};

// Runs the built kestrova-cli with stderr sent to `errPath`.
RunResult RunCli(const std::string& args, const std::string& errPath) {
    RunResult r;
    // The arguments go to the shell as they are, so callers quote their own paths. A path
    // containing a single quote would end the quoting early.
    std::string command = std::string("'") + KESTROVA_CLI_PATH + "' " + args + " 2>'" + errPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    size_t n;
    // Reads up to the end of the output before closing the pipe; closing it sooner could break off
    // the program's writes and change its exit status.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        r.out.append(buf, n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(CliInfoTest, JsonRowsCaptionAndSkippedFiles) {
    TempDir dir;
    WavLayout stereo;
    stereo.channels = 2;
    stereo.data.assign(size_t(88200) * 4, 0);
    WriteFile(dir.File("Pad.wav"), BuildWav(stereo));
    WavLayout tuned;
    tuned.data = Pcm16({1, 2, 3});
    tuned.withSmpl = true;
    tuned.unityNote = 60;
    tuned.pitchFraction = 0x80000000u;
    WriteFile(dir.File("Tuned.wav"), BuildWav(tuned));
    WriteFile(dir.File("Text.wav"), {'h', 'e', 'l', 'l', 'o'});

    const std::string err = dir.File("err.txt");
    RunResult r = RunCli("info --json '" + dir.File("Pad.wav") + "' '" + dir.File("Text.wav") + "' '" +
                             dir.File("Tuned.wav") + "'",
                         err);
    // A file named that could not be read is not done: status 1, and the problem names it.
    ASSERT_EQ(r.status, 1) << r.out;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["outcome"], "partial");
    ASSERT_EQ(j["problems"].size(), 1u) << j["problems"];
    EXPECT_EQ(j["problems"][0]["path"], dir.File("Text.wav"));
    EXPECT_EQ(j["problems"][0]["code"], "unreadable");
    ASSERT_EQ(j["rows"].size(), 2u);
    const auto& pad = j["rows"][0];
    EXPECT_EQ(pad["Nr."], "1");
    EXPECT_EQ(pad["Name"], "Pad");
    EXPECT_EQ(pad["Fine"], "\xC2\xB1"
                           "0.00");
    EXPECT_EQ(pad["L"], "-");
    EXPECT_EQ(pad["V"], "+");
    EXPECT_EQ(pad["Sec"], "2.00");
    EXPECT_EQ(pad["kByte"], "344.0");
    EXPECT_EQ(pad["Path"], dir.File("Pad.wav"));
    const auto& t = j["rows"][1];
    EXPECT_EQ(t["Nr."], "2");
    EXPECT_EQ(t["Key"], "C3");
    EXPECT_EQ(t["Kn"], "-43"); // 50 cents above C3: lowered by 43 steps
    EXPECT_EQ(t.size(), 16u);
    EXPECT_EQ(j["caption"], "Transfer 2 Sample(s) = 0.34 MB to Device - 0 Invalid Sample(s)");
    EXPECT_EQ(j["transfer_enabled"], true);

    const std::string errors = FileText(err);
    EXPECT_NE(errors.find("Text.wav: skipped, not a RIFF file"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Pad.wav"), std::string::npos) << errors;
}

TEST(CliInfoTest, NothingReadableFails) {
    TempDir dir;
    const std::string err = dir.File("err.txt");
    RunResult r = RunCli("info '" + dir.File("missing.wav") + "'", err);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Transfer 0 Sample(s) = 0.00 MB to Device - 0 Invalid Sample(s)"),
              std::string::npos);
    EXPECT_NE(r.out.find("\nNothing to send\n"), std::string::npos) << r.out;
    EXPECT_NE(FileText(err).find("missing.wav: skipped, no such file"), std::string::npos);
}

TEST(CliInfoTest, SkippedFilesSayWhatIsWrongWithThem) {
    TempDir dir;
    WriteFile(dir.File("empty.wav"), {});
    WriteFile(dir.File("avi.wav"), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
    WavLayout plain;
    plain.data = Pcm16({1, 2});
    std::vector<uint8_t> cut = BuildWav(plain);
    cut.resize(30);
    WriteFile(dir.File("cut.wav"), cut);
    const std::string fifo = dir.File("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = dir.File("loop.wav");
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.File("missing.wav"), "no such file; check the path"},
        {loop, "the path cannot be followed ("},
        {dir.Path(), "is a folder, not a file; name the WAV files in it"},
        {fifo, "not a regular file"},
        {dir.File("empty.wav"), "the file is empty"},
        {dir.File("avi.wav"), "not a WAV file (a RIFF file, but not of the form \"WAVE\")"},
        {dir.File("cut.wav"), "not a WAV file this program can read: no complete \"fmt \" chunk"},
    };
    std::string args = "info";
    for (const auto& c : cases)
        args += " '" + c.path + "'";
    const std::string err = dir.File("err.txt");
    RunResult r = RunCli(args, err);
    EXPECT_EQ(r.status, 1);
    const std::string errors = FileText(err);
    for (const auto& c : cases)
        EXPECT_NE(errors.find(c.path + ": skipped, " + c.reason), std::string::npos) << c.path << "\n"
                                                                                     << errors;
}

} // namespace
