// The emulated memory folder through kestrova-cli: the user's own files stay, a damaged sample keeps
// its number and is reported, and a save that fails is a failed command.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

namespace fs = std::filesystem;
using CliResult = kestrova::test::ProgramRun;

class CliMemoryFolderTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string files = home.File("files");
    std::string memory = home.File("memory");
    std::string received = home.File("received");

    void SetUp() override {
        mkdir(files.c_str(), 0700);
        mkdir(received.c_str(), 0700);
        for (const char* name : {"kick", "snare", "hat"}) {
            kestrova::test::WavLayout layout;
            layout.data = kestrova::test::Pcm16(kestrova::test::Sine(220, 44100, 2000));
            layout.withSmpl = true;
            layout.unityNote = 60;
            layout.loopCount = 1;
            layout.loopEnd = 2000;
            kestrova::test::WriteFile(files + "/" + name + ".wav", kestrova::test::BuildWav(layout));
        }
    }
    // fileLimit > 0: the process may write no file larger than that (ulimit -f).
    CliResult Cli(std::vector<std::string> args, long fileLimit = 0) {
        args.insert(args.begin() + 1, {"--emulate", "0:5=A3000+samples=16", "--emulate-memory", memory});
        kestrova::test::ProgramOptions options{{{"XDG_CONFIG_HOME", home.Path()}}, {}};
        if (fileLimit > 0)
            options.inChild = [fileLimit] {
                rlimit limit{rlim_t(fileLimit), rlim_t(fileLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            };
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, options);
    }
    static nlohmann::json Json(const CliResult& r) {
        nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out << r.err;
        return j;
    }
    static std::string Text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string FileOf(uint32_t number) {
        const nlohmann::json manifest =
            nlohmann::json::parse(Text(memory + "/manifest.json"), nullptr, false);
        for (const auto& item : manifest["samples"])
            if (item["number"] == number) return memory + "/" + item["file"].get<std::string>();
        return {};
    }
    std::vector<int> Numbers(const CliResult& r, const char* key) {
        std::vector<int> numbers;
        const nlohmann::json j = Json(r);
        for (const auto& s : j[key])
            numbers.push_back(s["number"].get<int>());
        return numbers;
    }
    // Starts the CLI in the background (output into files), waits until standard error says `until`, then
    // sends it `signals` Ctrl-Cs 100 ms apart; its exit status, or -1.
    int Interrupted(std::vector<std::string> args, const std::string& until, int signals, CliResult& r) {
        const std::string out = home.File("bg-out"), err = home.File("bg-err");
        args.insert(args.begin(), KESTROVA_CLI_PATH);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(open("/dev/null", O_RDONLY), 0);
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
            std::vector<char*> argv;
            argv.reserve(args.size() + 1);
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(KESTROVA_CLI_PATH, argv.data());
            _exit(127);
        }
        for (int i = 0; i < 1000 && Text(err).find(until) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 0; i < signals; ++i) {
            kill(pid, SIGINT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.out = Text(out);
        r.err = Text(err);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static bool HasProblem(const nlohmann::json& j, const std::string& code, const std::string& words) {
        if (!j.contains("problems")) return false;
        for (const auto& p : j["problems"])
            if (p["code"] == code && p["message"].get<std::string>().find(words) != std::string::npos &&
                !p["path"].get<std::string>().empty())
                return true;
        return false;
    }
};

// The user's own files in the folder, even a sample-001.wav or a two-letter dot file: no command
// removes or changes them, a listing of a folder without a manifest writes none, and every command works.
TEST_F(CliMemoryFolderTest, TheUsersOwnFilesStayAndAListingWritesNothing) {
    fs::create_directory(memory);
    const std::vector<std::pair<std::string, std::string>> user = {
        {"sample-001.wav", "RIFF....WAVE my take"}, {"sample-7.wav", "RIFF"}, {".x", ""}, {".ab", "a"}};
    for (const auto& [name, text] : user)
        kestrova::test::WriteFile(memory + "/" + name, std::vector<uint8_t>(text.begin(), text.end()));
    CliResult listed = Cli({"list", "--json"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(Json(listed)["samples"].empty());
    EXPECT_NE(listed.err.find("did not write"), std::string::npos) << listed.err;
    EXPECT_FALSE(fs::exists(memory + "/manifest.json"));

    ASSERT_EQ(Cli({"send", files + "/kick.wav", files + "/snare.wav"}).status, 0);
    CliResult deleted = Cli({"delete", "1", "--json"});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(Json(deleted)["deleted"], nlohmann::json::array({1}));
    EXPECT_EQ(Cli({"rename", "2", "Other"}).status, 0);
    EXPECT_EQ(Cli({"receive", "all", "-o", received}).status, 0);
    for (const auto& [name, text] : user)
        EXPECT_EQ(Text(memory + "/" + name), text) << name;
}

// A damaged sample keeps its number: --append goes past it and leaves its file as it is; list and
// receive all name it in problems[] and exit with 1, so that a backup is never taken for a whole one.
TEST_F(CliMemoryFolderTest, ADamagedSampleKeepsItsNumberAndIsReported) {
    ASSERT_EQ(Cli({"send", files + "/kick.wav", files + "/snare.wav", files + "/hat.wav"}).status, 0);
    // Sample 3 cut short (seen in the folder), sample 2 with one byte changed (seen when it is read).
    const std::string cut = FileOf(3), changed = FileOf(2);
    fs::resize_file(cut, fs::file_size(cut) - 100);
    std::string bytes = Text(changed);
    bytes[bytes.size() / 2] ^= 0x40;
    kestrova::test::WriteFile(changed, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const std::string cutBytes = Text(cut);

    CliResult appended = Cli({"send", "--append", files + "/kick.wav", "--json"});
    ASSERT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(Numbers(appended, "sent"), std::vector<int>{4});
    EXPECT_EQ(Text(cut), cutBytes);
    EXPECT_EQ(Text(changed), bytes);

    CliResult listed = Cli({"list", "--json"});
    EXPECT_EQ(listed.status, 1) << listed.err;
    EXPECT_EQ(Numbers(listed, "samples"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(HasProblem(Json(listed), "damaged-sample", "sample 3")) << listed.out;

    CliResult backup = Cli({"receive", "all", "-o", received, "--json"});
    EXPECT_EQ(backup.status, 1) << backup.err;
    EXPECT_EQ(Numbers(backup, "received"), std::vector<int>{1});
    EXPECT_TRUE(HasProblem(Json(backup), "damaged-sample", "sample 2")) << backup.out;
    EXPECT_TRUE(HasProblem(Json(backup), "damaged-sample", "sample 3")) << backup.out;
    EXPECT_FALSE(fs::exists(received + "/002 snare.wav"));
    EXPECT_EQ(Text(changed), bytes);

    // Deleted, it goes with its file.
    ASSERT_EQ(Cli({"delete", "3"}).status, 0);
    EXPECT_FALSE(fs::exists(cut));
}

// A save that fails (a file size limit, a name it cannot write) is a failed command that claims nothing:
// outcome "failed" with the save's error, no sample in "sent" or "deleted", no "Deleted" line, no temporary
// file, and the folder as it was.
TEST_F(CliMemoryFolderTest, AFailedSaveIsAFailedCommand) {
    ASSERT_EQ(Cli({"send", files + "/kick.wav", files + "/snare.wav"}).status, 0);
    const std::string manifest = Text(memory + "/manifest.json");
    const auto names = [&] {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(memory))
            all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = names();

    // Below the sample's file (about 4 KB), above the document on standard output (a file too).
    CliResult sent = Cli({"send", "--append", files + "/hat.wav", "--json"}, 3000);
    EXPECT_EQ(sent.status, 1) << sent.err;
    EXPECT_EQ(Json(sent)["outcome"], "failed");
    EXPECT_TRUE(Json(sent)["sent"].empty());
    EXPECT_TRUE(HasProblem(Json(sent), "memory-not-kept", "could not be kept")) << sent.out;

    // The manifest's temporary name taken by a folder: no save can write the manifest.
    fs::create_directories(memory + "/.manifest.json.tmp/in the way");
    for (bool json : {true, false}) {
        std::vector<std::string> args = {"delete", "1"};
        if (json) args.push_back("--json");
        CliResult deleted = Cli(args);
        EXPECT_EQ(deleted.status, 1) << deleted.err;
        if (json) {
            EXPECT_EQ(Json(deleted)["outcome"], "failed");
            EXPECT_EQ(Json(deleted)["error"], "file-write");
            EXPECT_TRUE(Json(deleted)["deleted"].empty());
            EXPECT_NE(Json(deleted)["message"].get<std::string>().find("could not be kept"),
                      std::string::npos);
        } else {
            EXPECT_EQ(deleted.out.find("Deleted"), std::string::npos) << deleted.out;
            EXPECT_NE(deleted.err.find("holds what it held before"), std::string::npos) << deleted.err;
        }
    }
    CliResult renamed = Cli({"rename", "2", "Other", "--json"});
    EXPECT_EQ(renamed.status, 1) << renamed.err;
    EXPECT_EQ(Json(renamed)["outcome"], "failed");
    fs::remove_all(memory + "/.manifest.json.tmp");
    EXPECT_EQ(Text(memory + "/manifest.json"), manifest);
    EXPECT_EQ(names(), before);
}

// --emulate-dump into the memory folder (or a folder inside it, or around it) would rewrite its manifest:
// refused before anything is sent.
TEST_F(CliMemoryFolderTest, ADumpIntoTheMemoryFolderIsRefused) {
    ASSERT_EQ(Cli({"send", files + "/kick.wav"}).status, 0);
    const std::string manifest = Text(memory + "/manifest.json");
    for (const std::string& dump : {memory, memory + "/", memory + "/inner", home.Path()}) {
        SCOPED_TRACE(dump);
        CliResult r = Cli({"send", "--append", files + "/snare.wav", "--emulate-dump", dump});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("another folder"), std::string::npos) << r.err;
        EXPECT_EQ(Text(memory + "/manifest.json"), manifest);
    }
    CliResult other = Cli({"send", "--append", files + "/snare.wav", "--emulate-dump", home.File("dump")});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(fs::exists(home.File("dump/manifest.json")));
}

// --append after the last number the sampler has: refused before anything is sent, saying what to do,
// not left to the sampler's refusal (which reads like a write protection).
TEST_F(CliMemoryFolderTest, AppendAfterTheLastNumberIsRefused) {
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--emulate", "0:5=A3000+samples=65535", "--emulate-memory", memory});
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    };
    ASSERT_EQ(run({"send", "--start-at", "65535", files + "/kick.wav"}).status, 0);
    const std::string manifest = Text(memory + "/manifest.json");
    CliResult r = run({"send", "--append", files + "/snare.wav", "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string message = Json(r)["message"].get<std::string>();
    EXPECT_NE(message.find("holds sample 65535, the last number"), std::string::npos) << message;
    EXPECT_EQ(message.find("Bulk"), std::string::npos) << message;
    EXPECT_EQ(message.find("65536"), std::string::npos) << message;
    EXPECT_EQ(Text(memory + "/manifest.json"), manifest);
}

// Ctrl-C while a command waits for the folder another one holds: it stops waiting and says so, also in
// its JSON, with status 130; the folder is left as it is.
TEST_F(CliMemoryFolderTest, CtrlCWhileWaitingForTheFolderSaysSo) {
    ASSERT_EQ(Cli({"send", files + "/kick.wav"}).status, 0);
    const int fd = ::open((memory + "/.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    for (const char* command : {"list", "send"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "--emulate", "A3000", "--emulate-memory", memory, "--json"};
        if (std::string(command) == "send") args.push_back(files + "/snare.wav");
        CliResult r;
        EXPECT_EQ(Interrupted(args, "; waiting", 1, r), 130) << r.err;
        EXPECT_NE(r.err.find("stopped waiting"), std::string::npos) << r.err;
        EXPECT_EQ(Json(r)["outcome"], "cancelled");
    }
    ::close(fd);
    EXPECT_EQ(Numbers(Cli({"list", "--json"}), "samples"), std::vector<int>{1});
}

// A second Ctrl-C while the sampler answers Wait to a delete ends the program at once, and says that the
// request is already out.
TEST_F(CliMemoryFolderTest, ASecondCtrlCDuringADeleteSaysTheRequestIsOut) {
    ASSERT_EQ(Cli({"send", files + "/kick.wav"}).status, 0);
    CliResult r;
    const int status = Interrupted(
        {"delete", "1", "--emulate", "0:5=A3000+samples=16+wait=100000@delete", "--emulate-memory", memory},
        "Sampler:", 2, r);
    EXPECT_EQ(status, 128 + SIGINT) << r.err;
    EXPECT_NE(r.err.find("the request already sent"), std::string::npos) << r.err;
}

} // namespace
