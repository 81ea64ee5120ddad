// kestrova-cli find and send against the emulated bus, as a script would run them.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FileText.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using kestrova::test::FileText;

using CliResult = kestrova::test::ProgramRun;

class CliSendTest : public ::testing::Test {
  protected:
    // Declared before files and dump because their initialisers use it.
    kestrova::test::TempDir home; // the user's config folder and the files
    std::string files = home.File("files");
    std::string dump = home.File("dump");

    // Creates the folder for the WAV files only; the dump path is just a name until a run is given
    // --emulate-dump.
    void SetUp() override { mkdir(files.c_str(), 0700); }

    // Runs the CLI with no standard input and its own config folder.
    CliResult Cli(const std::vector<std::string>& args) {
        // Runs within one test share this folder, so a later run sees the settings an earlier one
        // saved. Each test gets a new fixture and so starts with nothing remembered.
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    }

    // The frame count is per channel: 5000 frames in stereo are 10000 values. The tone is
    // generated at the file's own rate, so it stays 440 Hz whatever rate is asked for.
    void Wav(const std::string& name, uint32_t frames, uint16_t channels = 1, uint32_t rate = 44100) {
        kestrova::test::WavLayout layout;
        layout.channels = channels;
        layout.sampleRate = rate;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, rate, frames, channels));
        kestrova::test::WriteFile(files + "/" + name, kestrova::test::BuildWav(layout));
    }

    nlohmann::json Manifest() { return nlohmann::json::parse(FileText(dump + "/manifest.json")); }
};

TEST_F(CliSendTest, FindRemembersTheSamplerAndVerifiesItNextTime) {
    CliResult first = Cli({"find", "--emulate", "0:0=disk,1:3=A4000", "--json"});
    ASSERT_EQ(first.status, 0) << first.err;
    auto a = nlohmann::json::parse(first.out);
    EXPECT_EQ(a["sampler"]["address"],
              (nlohmann::json{{"host", 1}, {"channel", 0}, {"target", 3}, {"lun", 0}}));
    EXPECT_EQ(a["sampler"]["model"], "A4000");
    EXPECT_EQ(a["sampler"]["how"], "searched");
    EXPECT_EQ(a["sampler"]["name"], "Yamaha A4000");
    std::string ini = FileText(a["settings"].get<std::string>());
    EXPECT_NE(ini.find("[Settings]"), std::string::npos);
    EXPECT_NE(ini.find("Targed=3"), std::string::npos);
    EXPECT_NE(ini.find("LastModel=2"), std::string::npos);

    CliResult second = Cli({"find", "--emulate", "0:0=disk,1:3=A4000", "--json"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(nlohmann::json::parse(second.out)["sampler"]["how"], "verified");

    CliResult moved = Cli({"find", "--emulate", "0:0=disk,1:6=A4000"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_NE(moved.out.find("Yamaha A4000 at 1:0:6:0 (found by searching every bus"), std::string::npos);
}

// A settings file that cannot be written is no success: find says so and fails, send warns and goes on; a
// FIFO in its place blocks neither.
TEST_F(CliSendTest, FindDoesNotClaimToRememberWhatItCannotWrite) {
    const std::string folder = home.File("Kestrova");
    const std::string ini =
        folder + "/Kestrova - SMDI over Scsi Pass-Through Interface (SPTI) (emulated).ini";
    Wav("a.wav", 300);
    for (const char* place : {"fifo", "folder"}) {
        SCOPED_TRACE(place);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (std::string(place) == "fifo")
            ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
        else
            std::filesystem::create_directory(ini);

        CliResult text = Cli({"find", "--emulate", "A3000"});
        EXPECT_EQ(text.status, 1);
        EXPECT_NE(text.out.find("Yamaha A3000 at 0:0:5:0"), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("Remembered in"), std::string::npos) << text.out;
        EXPECT_NE(text.err.find("could not remember the sampler: the settings file " + ini +
                                " could not be written"),
                  std::string::npos)
            << text.err;

        CliResult json = Cli({"find", "--emulate", "A3000", "--json"});
        EXPECT_EQ(json.status, 1);
        auto r = nlohmann::json::parse(json.out);
        EXPECT_EQ(r["found"], true);
        EXPECT_EQ(r["remembered"], false);
        EXPECT_EQ(r["outcome"], "failed");
        EXPECT_EQ(r["error"], "not-remembered");
        EXPECT_NE(r["message"].get<std::string>().find("could not be written"), std::string::npos);

        CliResult send =
            Cli({"send", files, "--emulate", "A3000", "--emulate-dump", dump, "--poll-delay", "0"});
        EXPECT_EQ(send.status, 0) << send.err;
        EXPECT_NE(send.err.find("could not be written"), std::string::npos) << send.err;
        EXPECT_EQ(Manifest()["samples"].size(), 1u);
    }
    std::filesystem::remove_all(folder);
    CliResult fine = Cli({"find", "--emulate", "A3000", "--json"});
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(nlohmann::json::parse(fine.out)["remembered"], true);
}

TEST_F(CliSendTest, FindWithoutASamplerFailsWithAReason) {
    CliResult run = Cli({"find", "--emulate", "0:0=disk"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("no Yamaha A3000, A4000 or A5000 sampler answered"), std::string::npos) << run.err;
}

TEST_F(CliSendTest, SendsAFolderInNameOrderAndTheDumpShowsWhatArrived) {
    Wav("b.wav", 5000, 2);
    Wav("a.wav", 3000);
    Wav("c.WAV", 100, 1, 22050);
    CliResult run = Cli({"send", files, "--emulate", "0:0=disk,0:5=A3000", "--emulate-dump", dump, "--json",
                         "--poll-delay", "0", "--renumber", "C3", "--white-keys"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto r = nlohmann::json::parse(run.out); // one object, progress elsewhere
    EXPECT_EQ(r["outcome"], "completed");
    ASSERT_EQ(r["sent"].size(), 3u);
    EXPECT_EQ(r["sent"][0]["name"], "a");
    EXPECT_TRUE(r["remaining"].empty());
    auto m = Manifest()["samples"];
    ASSERT_EQ(m.size(), 3u);
    // Expected values by position. C3 is key 60, and white keys from there are 60, 62 and 64,
    // skipping the black 61 and 63. Each length is the file's frame count plus 4, so 3000 becomes
    // 3004.
    const char* names[] = {"a", "b", "c"};
    const int keys[] = {60, 62, 64};
    const int lengths[] = {3004, 5004, 104};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i]["number"], i + 1);
        EXPECT_EQ(m[i]["name"], names[i]);
        EXPECT_EQ(m[i]["pitch"], keys[i]);
        EXPECT_EQ(m[i]["length"], lengths[i]);
    }
    EXPECT_EQ(m[1]["channels"], 2);
    // The period is one second in nanoseconds divided by the rate, in whole numbers: 45351 for
    // 22050 Hz. The file's own rate is therefore kept.
    EXPECT_EQ(m[2]["period"], 1000000000 / 22050);
}

TEST_F(CliSendTest, AFailedBatchNamesTheCauseAndWhatWasNotSent) {
    Wav("a.wav", 3000);
    Wav("b.wav", 3000);
    CliResult run = Cli({"send", files, "--emulate", "0:5=A3000+bulkprotect", "--emulate-dump", dump,
                         "--poll-delay", "0", "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("(make sure that the sampler's Bulk protect switch is off"), std::string::npos)
        << run.err;
    auto r = nlohmann::json::parse(run.out);
    EXPECT_EQ(r["outcome"], "failed");
    EXPECT_EQ(r["remaining"].size(), 2u);
    EXPECT_TRUE(Manifest()["samples"].empty());

    CliResult text = Cli({"send", files, "--emulate", "0:5=A3000+nak@1", "--poll-delay", "0"});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("Data Packet Error: 0x1010000"), std::string::npos) << text.err;
    EXPECT_NE(text.out.find("Not sent (2)"), std::string::npos) << text.out;
    // The list is told in the CLI's words, not the window's caption.
    EXPECT_NE(text.out.find("\nReady to send: 2 of 2 sample(s), 0.01 MB\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("to Device"), std::string::npos) << text.out;
}

// The desktop program's advice ("check Preferences !") never reaches the CLI: it says what to do in
// its own words, on standard error and as the JSON's advice.
TEST_F(CliSendTest, FailuresAdviseInTheCliWords) {
    Wav("a.wav", 3000);
    const struct {
        const char* sampler;
        const char* error;      // the JSON's error
        const char* adviceCode; // the JSON's advice
        const char* advice;     // part of the advice's words, on standard error and in the JSON
    } cases[] = {
        {"0:5=A3000+nak@1", "unexpected-reply", "try-again", "check the sampler, then send again"},
        {"0:5=A3000+reject@packet", "rejected", "try-again", "check the sampler, then send again"},
        {"0:5=A3000+vanish@1", "scsi", "search-again",
         "run kestrova-cli find to search for the sampler again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampler);
        CliResult text = Cli({"send", files, "--emulate", c.sampler, "--poll-delay", "0"});
        EXPECT_EQ(text.status, 1);
        EXPECT_EQ(text.err.find("Preferences"), std::string::npos) << text.err;
        const size_t advice = text.err.find("\n(");
        ASSERT_NE(advice, std::string::npos) << text.err;
        EXPECT_NE(text.err.find(c.advice, advice), std::string::npos) << text.err;

        CliResult json = Cli({"send", files, "--emulate", c.sampler, "--poll-delay", "0", "--json"});
        EXPECT_EQ(json.status, 1);
        EXPECT_EQ(json.out.find("Preferences"), std::string::npos) << json.out;
        EXPECT_EQ(json.err.find("Preferences"), std::string::npos) << json.err;
        auto r = nlohmann::json::parse(json.out);
        EXPECT_EQ(r["outcome"], "failed");
        EXPECT_EQ(r["error"], c.error);
        EXPECT_EQ(r["advice"], c.adviceCode) << json.out;
        ASSERT_TRUE(r["advice_text"].is_string()) << json.out;
        EXPECT_NE(r["advice_text"].get<std::string>().find(c.advice), std::string::npos) << json.out;
    }
    // A refused header is advised by the sampler's reason: bulk protection only for "not appropriate now".
    const struct {
        const char* sampler;
        const char* error;
        const char* rejection;
        const char* said;   // on standard error
        const char* advice; // the JSON's advice_text begins so
    } refusals[] = {
        {"0:5=A3000+bulkprotect", "bulk-protect", "0002/0002", "message not appropriate now",
         "make sure that the sampler's Bulk protect switch is off"},
        {"0:5=A3000+memory=1000", "no-memory", "0020/0004", "not enough sample memory (0020/0004)",
         "not enough sample memory: delete samples"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.sampler);
        CliResult text = Cli({"send", files, "--emulate", c.sampler, "--poll-delay", "0"});
        EXPECT_NE(text.err.find(c.said), std::string::npos) << text.err;
        EXPECT_NE(text.err.find(std::string("\n(") + c.advice), std::string::npos) << text.err;
        EXPECT_EQ(text.err.find("Bulk protect", text.err.find(c.said)) != std::string::npos,
                  std::string(c.error) == "bulk-protect")
            << text.err;
        CliResult json = Cli({"send", files, "--emulate", c.sampler, "--poll-delay", "0", "--json"});
        auto r = nlohmann::json::parse(json.out);
        EXPECT_EQ(r["error"], c.error);
        EXPECT_EQ(r["rejection"], c.rejection);
        ASSERT_TRUE(r["advice"].is_string()) << json.out;
        ASSERT_TRUE(r["advice_text"].is_string()) << json.out;
        EXPECT_EQ(r["advice_text"].get<std::string>().rfind(c.advice, 0), 0u) << json.out;
    }

    // --append reads the sampler's memory first; its failure is advised as the memory commands advise.
    CliResult append = Cli({"send", files, "--append", "--emulate", "0:5=A3000+nak@headerrequest",
                            "--poll-delay", "0", "--json"});
    EXPECT_EQ(append.status, 1);
    EXPECT_NE(append.err.find("--append could not read what the sampler holds"), std::string::npos)
        << append.err;
    EXPECT_NE(append.err.find("\n(check the sampler, then try again)"), std::string::npos) << append.err;
    EXPECT_EQ(nlohmann::json::parse(append.out)["advice"], "try-again") << append.out;
    EXPECT_EQ(nlohmann::json::parse(append.out)["advice_text"], "check the sampler, then try again")
        << append.out;
}

TEST_F(CliSendTest, RefusesWhatItCannotDoWithoutSendingAnything) {
    Wav("a.wav", 300);
    // At 96000 Hz this file needs converting, which makes the --no-convert case fail. That case
    // passes the whole folder; the others name single files, so this one does not disturb them.
    Wav("fast.wav", 300, 1, 96000);
    struct Case {
        std::vector<std::string> args;
        const char* error;
        int status; // 2: a usage error
    } cases[] = {
        {{"send", files, "--emulate", "A3000", "--no-convert"}, "cannot go to the sampler", 1},
        {{"send", files + "/a.wav", "--emulate", "0:0=disk,0:5=A3000", "--device", "0:0:0:0"},
         "does not identify",
         1},
        {{"send", files + "/a.wav", "--emulate", "A3000", "--device", "7:x"},
         "neither /dev/sgN nor H:C:T:L",
         2},
        {{"send", files + "/a.wav", "--emulate", "0:0=disk,0:5=A3000", "--device", "0:0:3:0"},
         "could not be questioned: no SCSI device at adapter 0, target 3, LUN 0",
         1},
        {{"send", files + "/a.wav", "--emulate", "A3000", "--renumber", "H9"}, "is not a key", 2},
        {{"send", files + "/a.wav", "--emulate", "A3000", "--step", "3"}, "give --renumber NOTE too", 2},
        {{"send", files + "/none.wav", "--emulate", "A3000"}, "no such file", 1},
        {{"send", files + "/a.wav", "--emulate-dump", dump}, "--emulate-dump requires --emulate", 2},
        {{"send", files + "/a.wav", "--emulate", "0:0=disk"}, "no Yamaha A3000, A4000 or A5000 sampler", 1},
        {{"send", files + "/a.wav", "--emulate", "A3000+inuse"}, "0:5:0 is in use by another program", 1},
        {{"send", files + "/a.wav", "--emulate", "A3000+inuse", "--device", "0:0:5:0"},
         "0:5:0 is in use by another program",
         1},
    };
    // Status 2 marks arguments that are wrong in themselves, status 1 a request that failed on the
    // files or the bus. The last two cases expect the same in-use text whether the sampler is
    // searched for or addressed with --device.
    for (auto& c : cases) {
        CliResult run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

// Every usage error exits 2 before the bus is opened, and with --json says so as one JSON object.
TEST_F(CliSendTest, UsageErrorsExitTwoAndAnswerJsonWithJson) {
    Wav("a.wav", 300);
    const std::string a = files + "/a.wav";
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"send", a, "--emulate", "A3000", "--renumber", "C3", "--step", "30"},
         "--step must lie between 1 and 24"},
        {{"send", a, "--emulate", "A3000", "--renumber", "C3", "--reset-all", "40"}, "give one of them"},
        {{"send", a, "--emulate", "A3000", "--auto-tune", "--reset-all", "40"},
         "--auto-tune sets every root key"},
        {{"send", a, "--emulate", "A3000", "--auto-tune", "--renumber", "C3"},
         "--auto-tune sets every root key"},
        {{"send", a, "--emulate", "A3000", "--reset-all", "X"}, "\"X\" is not a key"},
        {{"send", a, "--emulate", ""}, "names no device"},
        {{"send", a, "--emulate", "0:5=Z9"}, "unknown model \"Z9\""},
        {{"send", a, "--bogus"}, "--bogus"},
        {{"find", "--emulate", ""}, "names no device"},
        {{"find", "--emulate-dump", dump}, "--emulate-dump requires --emulate"},
        {{"find", "--emulate", "A3000", "--device", "1:2"}, "neither /dev/sgN nor H:C:T:L"},
        {{"scan", "--emulate", ""}, "names no device"},
    };
    for (const auto& c : cases) {
        for (bool json : {false, true}) {
            std::vector<std::string> args = c.args;
            if (json) args.push_back("--json");
            SCOPED_TRACE(::testing::PrintToString(args));
            CliResult run = Cli(args);
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_EQ(run.out.find("Sampler"), std::string::npos) << run.out; // nothing was searched
            if (!json) continue;
            auto r = nlohmann::json::parse(run.out, nullptr, false);
            ASSERT_TRUE(r.is_object()) << run.out;
            EXPECT_EQ(r["outcome"], "usage");
            EXPECT_EQ(r["error"], "usage");
            EXPECT_NE(r["message"].get<std::string>().find(c.error), std::string::npos) << run.out;
        }
    }
    // The real bus is never used for an empty description: nothing was remembered either.
    EXPECT_EQ(access((home.Path() + "/Kestrova").c_str(), F_OK), -1);
}

// 2:4 in the description is 2:0:4:0 for --device. Nothing is remembered at this point, so the
// address has to come from the option. --reset-all takes a key number here; other tests give it a
// name such as C3.
TEST_F(CliSendTest, DeviceAddressSkipsTheSearch) {
    Wav("a.wav", 300);
    CliResult run = Cli({"send", files, "--emulate", "0:0=disk,2:4=A5000", "--device", "2:0:4:0",
                         "--emulate-dump", dump, "--poll-delay", "0", "--reset-all", "64"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("checked at --device"), std::string::npos) << run.out;
    EXPECT_EQ(Manifest()["samples"][0]["pitch"], 64);
}

// A smpl chunk's unity note beyond 127 would reach the sampler as another key: refused with the remedy.
TEST_F(CliSendTest, ARootKeyBeyond127IsRefusedUntilOneIsGiven) {
    kestrova::test::WavLayout odd;
    odd.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 300));
    odd.withSmpl = true;
    // Cut down to one byte, 316 would turn into 60 (316 - 256), a valid key that nobody asked for.
    odd.unityNote = 316;
    kestrova::test::WriteFile(files + "/odd.wav", kestrova::test::BuildWav(odd));
    CliResult run = Cli({"send", files, "--emulate", "A3000", "--emulate-dump", dump, "--poll-delay", "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("has the root key 316, which is no key from 0 to 127; give it one with --reset-all"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Sampler:"), std::string::npos) << run.out; // refused before the bus was opened

    // The same file passes once a key is given: C3 replaces 316 before the check and arrives as
    // 60.
    run = Cli({"send", files, "--emulate", "A3000", "--emulate-dump", dump, "--poll-delay", "0",
               "--reset-all", "C3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Manifest()["samples"][0]["pitch"], 60);
}

// Ctrl-C while the sampler answers Wait: the batch ends at once, says what was not sent, exits 130.
TEST_F(CliSendTest, CtrlCCancelsAndTheSummaryKeepsEverything) {
    Wav("a.wav", 3000);
    Wav("b.wav", 3000);
    const std::string out = home.File("out"), err = home.File("err");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
        execl(KESTROVA_CLI_PATH, KESTROVA_CLI_PATH, "send", files.c_str(), "--emulate",
              "0:5=A3000+wait=1000@2", "--poll-delay", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The note on standard error says when the sampler starts answering Wait; Ctrl-C then.
    bool waiting = false;
    for (int i = 0; i < 2000 && !waiting; ++i) {
        waiting = FileText(err).find("The sampler is busy") != std::string::npos;
        if (!waiting) usleep(5000);
    }
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(waiting) << FileText(out) << FileText(err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::string printed = FileText(out);
    EXPECT_NE(printed.find("Sent 0 of 2 sample(s)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Not sent (2)"), std::string::npos) << printed;
    EXPECT_NE(FileText(err).find("kestrova-cli send: cancelled"), std::string::npos) << FileText(err);
}

// A batch that stops at the third file names the number to continue at; --start-at sends from there.
TEST_F(CliSendTest, AStoppedBatchSaysWhereToContinueAndStartAtContinuesThere) {
    Wav("a.wav", 300);
    Wav("b.wav", 300);
    Wav("c.wav", 8000); // only this one has a packet 3
    // a and b are too short to reach packet 3, so they arrive as samples 1 and 2. c fails there,
    // which makes 3 the number to continue at.
    CliResult run = Cli({"send", files, "--emulate", "0:5=A3000+nak@3", "--packet-pause", "0", "--json"});
    EXPECT_EQ(run.status, 1);
    auto r = nlohmann::json::parse(run.out);
    EXPECT_EQ(r["continue_at"], 3);
    run = Cli({"send", files, "--emulate", "0:5=A3000+nak@3", "--packet-pause", "0"});
    EXPECT_NE(run.out.find("Not sent (1), send them with --start-at 3 so that the samples sent stay in the "
                           "sampler:\n  " +
                           files + "/c.wav"),
              std::string::npos)
        << run.out;

    // Sent alone, c would be the first of its batch; number 3 in the dump shows that --start-at
    // was used. Numbers begin at 1, so 0 is a usage error below.
    run = Cli({"send", files + "/c.wav", "--emulate", "A3000", "--emulate-dump", dump, "--packet-pause", "0",
               "--start-at", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Manifest()["samples"][0]["number"], 3);
    EXPECT_EQ(Cli({"send", files, "--emulate", "A3000", "--start-at", "0"}).status, 2);
}

// The signals are blocked in every thread of the program (none can interrupt an SG_IO call, which the kernel
// would issue again), and SIGTERM and SIGHUP end the batch as Ctrl-C does: summary, dump, status 130.
TEST_F(CliSendTest, SignalsAreBlockedInEveryThreadAndCancelTheBatch) {
    Wav("a.wav", 100); // one packet: it arrives before the sampler starts answering Wait
    Wav("b.wav", 3000);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string out = home.File("out"), err = home.File("err");
        unlink(out.c_str()); // the last round's text must not pass for this one's
        unlink(err.c_str());
        pid_t pid = fork();
        if (pid == 0) {
            dup2(open("/dev/null", O_RDONLY), 0);
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
            execl(KESTROVA_CLI_PATH, KESTROVA_CLI_PATH, "send", files.c_str(), "--emulate",
                  "0:5=A3000+wait=1000@2", "--emulate-dump", dump.c_str(), "--poll-delay", "0",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        bool waiting = false;
        for (int i = 0; i < 2000 && !waiting; ++i) {
            waiting = FileText(err).find("The sampler is busy") != std::string::npos;
            if (!waiting) usleep(5000);
        }
        // SigBlk of each thread, as the kernel shows it; the signal thread's own mask is lifted while it
        // waits for them.
        std::vector<std::string> unblocked;
        int threads = 0;
        bool signalThread = false;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        if (DIR* dir = opendir(tasks.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (entry->d_name[0] == '.') continue;
                const std::string task = tasks + "/" + entry->d_name;
                if (FileText(task + "/comm") == "kestrova-signal\n") {
                    signalThread = true;
                    continue;
                }
                std::istringstream status(FileText(task + "/status"));
                for (std::string line; std::getline(status, line);) {
                    if (line.rfind("SigBlk:", 0) != 0) continue;
                    ++threads;
                    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                    for (int s : {SIGINT, SIGTERM, SIGHUP})
                        if ((mask & (1ull << (s - 1))) == 0)
                            unblocked.push_back(std::string(entry->d_name) + ": " + std::to_string(s));
                }
            }
            closedir(dir);
        }
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(waiting) << FileText(out) << FileText(err);
        EXPECT_TRUE(signalThread);
        EXPECT_GE(threads, 1); // the thread that runs the batch and issues the commands
        EXPECT_TRUE(unblocked.empty()) << ::testing::PrintToString(unblocked);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
        std::string printed = FileText(out);
        EXPECT_NE(printed.find("Sent 1 of 2 sample(s)"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Not sent (1)"), std::string::npos) << printed;
        EXPECT_NE(FileText(err).find("kestrova-cli send: cancelled"), std::string::npos) << FileText(err);
        // The sampler holds the first sample, sent before the signal.
        auto held = Manifest()["samples"];
        ASSERT_GE(held.size(), 1u) << held.dump();
        EXPECT_EQ(held[0]["name"], "a") << held.dump();
    }
}

TEST_F(CliSendTest, EveryCommandHasHelp) {
    for (const char* command : {"find", "send"}) {
        CliResult run = Cli({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find("--emulate-dump"), std::string::npos) << command;
        EXPECT_NE(run.out.find("--device"), std::string::npos) << command;
    }
    // scan joins only this second loop: the two options checked above are asked of find and send
    // alone, while exit statuses and the --emulate syntax must be explained by all three.
    for (const char* command : {"scan", "find", "send"}) {
        CliResult run = Cli({command, "--help"});
        EXPECT_NE(run.out.find("Exit status"), std::string::npos) << command;
        EXPECT_NE(run.out.find("FAULT"), std::string::npos) << command; // what --emulate takes
    }
}

} // namespace
