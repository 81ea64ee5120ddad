// kestrova-cli send, list, receive, rename and delete in separate runs on one emulated memory folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using CliResult = kestrova::test::ProgramRun;

// Each call of Cli is a separate run of the program, and the memory folder is all that carries
// samples from one run to the next. SetUp makes files and received but not memory, so a test can
// tell whether a command got as far as creating it.
class CliMemoryTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string files = home.File("files");
    std::string memory = home.File("memory");
    std::string received = home.File("received");

    void SetUp() override {
        mkdir(files.c_str(), 0700);
        mkdir(received.c_str(), 0700);
    }

    // Puts the emulated sampler behind the command word, so args must not be empty. Tests that
    // need another sampler, a limit or a tracer call RunProgram themselves.
    CliResult Cli(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--emulate", "0:5=A3000+samples=16", "--emulate-memory", memory});
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    }
    // Throws when the output is not JSON. Tests that want to show such output parse it without
    // exceptions instead.
    nlohmann::json Json(const CliResult& r) { return nlohmann::json::parse(r.out); }

    // A mono file looped over its whole length, so the sampler keeps it exactly as sent.
    std::vector<uint8_t> Wav(const std::string& name, uint32_t frames, double hz) {
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(hz, 44100, frames));
        layout.withSmpl = true;
        layout.unityNote = 60;
        layout.loopCount = 1;
        layout.loopEnd = frames;
        kestrova::test::WriteFile(files + "/" + name, kestrova::test::BuildWav(layout));
        // The bytes as they went into the file, for comparing with what Data reads back after a
        // receive.
        return layout.data;
    }
    // Reads at fixed places: 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header make
    // 44, with the data size at 40. A chunk written before the data would shift all of this.
    static std::vector<uint8_t> Data(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Our files: fmt of 16 bytes, then data.
        if (b.size() < 44) return {};
        const uint32_t size = b[40] | (b[41] << 8) | (b[42] << 16) | (uint32_t(b[43]) << 24);
        // The size is capped by the bytes that follow the header, so a file cut short gives short
        // data and a failed comparison, not a read past the end.
        return {b.begin() + 44, b.begin() + 44 + long(std::min<size_t>(size, b.size() - 44))};
    }
    std::vector<std::pair<int, std::string>> Listed() {
        CliResult r = Cli({"list", "--json"});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::pair<int, std::string>> held;
        // Kept in a variable because a loop straight over Json(r)["samples"] would, before C++23,
        // run on a temporary that is already destroyed.
        const nlohmann::json list = Json(r);
        for (const auto& s : list["samples"])
            held.emplace_back(s["number"].get<int>(), s["name"].get<std::string>());
        return held;
    }
};

TEST_F(CliMemoryTest, RoundTripOnOneMemoryFolder) {
    const auto kick = Wav("kick.wav", 3000, 110);
    const auto snare = Wav("snare.wav", 1200, 330);
    CliResult sent = Cli({"send", files + "/kick.wav", files + "/snare.wav"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    using Held = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(Listed(), (Held{{1, "kick"}, {2, "snare"}}));

    CliResult got = Cli({"receive", "1-2", "-o", received, "--json"});
    ASSERT_EQ(got.status, 0) << got.err;
    ASSERT_EQ(Json(got)["received"].size(), 2u);
    EXPECT_EQ(Data(received + "/001 kick.wav"), kick);
    EXPECT_EQ(Data(received + "/002 snare.wav"), snare);
    // Asked again: the files are there, and stay as they are without --force.
    const auto before = std::filesystem::last_write_time(received + "/001 kick.wav");
    CliResult again = Cli({"receive", "all", "-o", received});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    EXPECT_EQ(std::filesystem::last_write_time(received + "/001 kick.wav"), before);
    EXPECT_EQ(Cli({"receive", "all", "-o", received, "--force"}).status, 0);

    ASSERT_EQ(Cli({"rename", "2", "Snare Tight"}).status, 0);
    CliResult deleted = Cli({"delete", "1", "--json"});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(Json(deleted)["deleted"], nlohmann::json::array({1}));
    EXPECT_EQ(Listed(), (Held{{2, "Snare Tight"}}));

    // A second batch after the last sample held, so number 2 is not replaced (and the gap at 1 stays).
    ASSERT_EQ(Cli({"send", "--append", files + "/kick.wav"}).status, 0);
    EXPECT_EQ(Listed(), (Held{{2, "Snare Tight"}, {3, "kick"}}));

    // Deleting what is gone is not "all done".
    CliResult gone = Cli({"delete", "1", "--json"});
    EXPECT_EQ(gone.status, 1);
    // The one number asked for holds no sample: nothing was done.
    EXPECT_EQ(Json(gone)["outcome"], "failed");
    EXPECT_EQ(Json(gone)["error"], "not-done");
    ASSERT_EQ(Json(gone)["problems"].size(), 1u);
    EXPECT_EQ(Json(gone)["problems"][0]["number"], 1);
    EXPECT_EQ(Json(gone)["problems"][0]["code"], "empty");
    EXPECT_NE(Json(gone)["message"].get<std::string>().find("no sample at that number"), std::string::npos);
}

// The list's numbers over samples the sampler holds: refused with status 2, naming what would go, unless
// --replace says so; --append and --start-at are as they were.
TEST_F(CliMemoryTest, ABatchOverHeldSamplesIsRefusedWithoutReplace) {
    Wav("lead.wav", 1000, 220);
    Wav("drone.wav", 1000, 110);
    ASSERT_EQ(Cli({"send", files + "/lead.wav", files + "/drone.wav"}).status, 0); // empty: nothing asked
    using Held = std::vector<std::pair<int, std::string>>;
    const Held held{{1, "lead"}, {2, "drone"}};

    CliResult refused = Cli({"send", files + "/drone.wav", "--json"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("would replace: 1 (lead); nothing was sent"), std::string::npos)
        << refused.err;
    const nlohmann::json doc = Json(refused);
    EXPECT_EQ(doc["outcome"], "refused");
    EXPECT_EQ(doc["error"], "would-replace");
    EXPECT_EQ(doc["replaced"], nlohmann::json::parse(R"([{"number": 1, "name": "lead"}])"));
    EXPECT_EQ(Listed(), held);

    EXPECT_EQ(Cli({"send", "--append", files + "/lead.wav"}).status, 0);
    EXPECT_EQ(Cli({"send", "--start-at", "2", files + "/lead.wav"}).status, 0);
    EXPECT_EQ(Listed(), (Held{{1, "lead"}, {2, "lead"}, {3, "lead"}}));
    EXPECT_EQ(Cli({"send", "--replace", files + "/drone.wav"}).status, 0);
    EXPECT_EQ(Listed(), (Held{{1, "drone"}, {2, "lead"}, {3, "lead"}}));
    EXPECT_EQ(Cli({"send", "--replace", "--append", files + "/drone.wav"}).status, 2); // one or the other
}

TEST_F(CliMemoryTest, UsageErrorsExitWithTwoAndTouchNothing) {
    // Each row is wrong in its words alone: an open or reversed range, an item that is no number
    // or is empty, a range far too long, a name of 17 characters or none, or no numbers at all.
    // The sampler need not be asked for any of them.
    const std::vector<std::vector<std::string>> rows = {
        {"receive", "3-", "-o", "."}, {"receive", "7-3"},       {"receive", "x"},
        {"delete", "1,,2"},           {"delete", "0-99999999"}, {"rename", "1", "seventeen chars!!"},
        {"rename", "one", "x"},       {"rename", "1", ""},      {"delete"},
    };
    for (const auto& args : rows) {
        // The last row is the command word alone, so args[1] may be read only after the size is
        // checked.
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_EQ(Cli(args).status, 2);
    }
    // The folder would exist if one of the runs had gone on to store anything in the emulated
    // memory.
    EXPECT_FALSE(std::filesystem::exists(memory));
}

// Two commands on one memory folder: the second waits for the first (and says so), or with --no-wait
// ends at once; it never loads, changes and saves over the first one's samples.
TEST_F(CliMemoryTest, AMemoryFolderInUseIsWaitedForOrRefused) {
    Wav("kick.wav", 1000, 110);
    ASSERT_EQ(Cli({"send", files + "/kick.wav"}).status, 0);
    const int fd = ::open((memory + "/.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string pid = std::to_string(::getpid()) + "\n";
    ASSERT_EQ(::pwrite(fd, pid.data(), pid.size(), 0), ssize_t(pid.size()));

    CliResult refused = Cli({"send", "--append", "--no-wait", files + "/kick.wav", "--json"});
    EXPECT_EQ(refused.status, 1);
    const std::string inUse =
        "memory folder " + memory + " is in use by process " + std::to_string(::getpid());
    EXPECT_NE(refused.err.find(inUse), std::string::npos) << refused.err;
    EXPECT_EQ(Json(refused)["outcome"], "refused");
    EXPECT_EQ(Json(refused)["error"], "memory-in-use");
    EXPECT_EQ(Json(refused)["advice"], "wait-for-other");

    std::thread release([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ::close(fd);
    });
    CliResult waited = Cli({"send", "--append", files + "/kick.wav"});
    release.join();
    EXPECT_EQ(waited.status, 0) << waited.err;
    EXPECT_NE(waited.err.find(inUse + "; waiting"), std::string::npos) << waited.err;
    EXPECT_EQ(Listed(), (std::vector<std::pair<int, std::string>>{{1, "kick"}, {2, "kick"}}));
}

// An --emulate description with fewer numbers than the folder holds: even a list is refused, and the
// folder keeps every sample.
TEST_F(CliMemoryTest, ASamplerWithFewerNumbersLeavesTheFolderAlone) {
    Wav("kick.wav", 1000, 110);
    // Number 9 is just beyond the 8 numbers of the sampler described in the next run.
    ASSERT_EQ(Cli({"send", "--start-at", "9", files + "/kick.wav"}).status, 0);
    std::ifstream in(memory + "/manifest.json");
    const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Not through Cli, which would describe a sampler with 16 numbers.
    CliResult r = kestrova::test::RunProgram(
        KESTROVA_CLI_PATH, {"list", "--emulate", "0:5=A3000+samples=8", "--emulate-memory", memory, "--json"},
        {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    EXPECT_EQ(r.status, 1);
    // The message must name the count that takes in the highest number held, here 9.
    EXPECT_NE(r.err.find("samples=9"), std::string::npos) << r.err;
    std::ifstream again(memory + "/manifest.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), before);
    // Seen again with 16 numbers, the sample is still at 9.
    EXPECT_EQ(Listed(), (std::vector<std::pair<int, std::string>>{{9, "kick"}}));
}

// Usage errors under --json: the JSON error object on stdout, status 2, nothing asked of the sampler.
TEST_F(CliMemoryTest, UsageErrorsUnderJsonPrintTheErrorObject) {
    const std::vector<std::vector<std::string>> rows = {
        {"delete", "3-"},       {"receive", "1,,2"},
        {"receive", "all,3"},   {"receive", "1-99999999"},
        {"delete", "3-1"},      {"rename", "1", "seventeen chars!!"},
        {"rename", "1", ""},    {"rename", "1", "Caf\xc3\xa9"},
        {"rename", "x1", "ok"}, {"rename", "0", "ok"},
        {"receive", "0"},       {"delete", "0-2"},
    };
    for (auto args : rows) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        args.push_back("--json");
        CliResult r = Cli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << r.out;
        EXPECT_EQ(j["outcome"], "usage");
        EXPECT_EQ(j["error"], "usage");
        EXPECT_EQ(j["command"], args[0]);
        EXPECT_FALSE(j["message"].get<std::string>().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(memory + "/manifest.json"));
}

// A file size limit ends the receive with a write error, not the program with SIGXFSZ, and leaves no
// temporary file.
TEST_F(CliMemoryTest, AFileSizeLimitIsAWriteError) {
    // 30000 frames of 16 bits are 60000 bytes, far over the 16384 allowed below. The send runs
    // without the limit, as it has to store the whole sample first.
    Wav("kick.wav", 30000, 110);
    ASSERT_EQ(Cli({"send", files + "/kick.wav"}).status, 0);
    kestrova::test::ProgramOptions limited{{{"XDG_CONFIG_HOME", home.Path()}}, [] {
                                               rlimit limit{16384, 16384};
                                               setrlimit(RLIMIT_FSIZE, &limit);
                                           }};
    CliResult r = kestrova::test::RunProgram(KESTROVA_CLI_PATH,
                                             {"receive", "--emulate", "0:5=A3000+samples=16",
                                              "--emulate-memory", memory, "1", "-o", received, "--json"},
                                             limited);
    EXPECT_EQ(r.status, 1) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out << r.err;
    EXPECT_EQ(j["error"], "file-write");
    // Empty means that neither the final name nor a partly written file under another name was
    // left.
    EXPECT_TRUE(std::filesystem::is_empty(received));
}

// The received file is on the disk before it takes its name, and the rename replaces nothing unless
// --force says so (seen in the system calls the receive makes).
TEST_F(CliMemoryTest, AReceivedFileIsFlushedAndRenamedWithoutReplacing) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    Wav("kick.wav", 1000, 110);
    ASSERT_EQ(Cli({"send", files + "/kick.wav"}).status, 0);
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "keeping");
        std::filesystem::remove(received + "/001 kick.wav");
        const std::string trace = home.File(force ? "trace-force" : "trace");
        std::vector<std::string> args = {"-f",
                                         "-o",
                                         trace,
                                         "-e",
                                         "trace=fsync,fdatasync,rename,renameat,renameat2,link",
                                         KESTROVA_CLI_PATH,
                                         "receive",
                                         "--emulate",
                                         "0:5=A3000+samples=16",
                                         "--emulate-memory",
                                         memory,
                                         "1",
                                         "-o",
                                         received};
        if (force) args.push_back("--force");
        // LeakSanitizer stops the program's threads with ptrace at its exit, which a traced program
        // cannot: the traced run leaves leak checking to the other tests.
        CliResult r = kestrova::test::RunProgram(
            "/usr/bin/strace", args,
            {{{"XDG_CONFIG_HOME", home.Path()}, {"ASAN_OPTIONS", "detect_leaks=0"}}, {}});
        if (r.status != 0 && r.err.rfind("strace:", 0) == 0 && r.err.find("ptrace") != std::string::npos)
            GTEST_SKIP() << "strace may not trace programs here (ptrace refused): " << r.err;
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream in(trace);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.find("001 kick") != std::string::npos || line.find("fsync(") != std::string::npos)
                lines.push_back(line);
        size_t rename = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("rename") != std::string::npos &&
                lines[i].find("001 kick.wav\"") != std::string::npos)
                rename = i;
        ASSERT_LT(rename, lines.size()) << "no rename to the final name";
        bool flushed = false;
        for (size_t i = 0; i < rename; ++i)
            flushed = flushed || lines[i].find("fsync(") != std::string::npos;
        EXPECT_TRUE(flushed) << lines[rename];
        EXPECT_EQ(lines[rename].find("RENAME_NOREPLACE") != std::string::npos, !force) << lines[rename];
    }
}

// Commands that change nothing in the sampler write nothing into its memory folder.
TEST_F(CliMemoryTest, ReadingCommandsLeaveTheMemoryFolderUntouched) {
    Wav("kick.wav", 1000, 110);
    ASSERT_EQ(Cli({"send", files + "/kick.wav"}).status, 0);
    // A day back, so that a write in the runs below shows as a different time however coarse the
    // clock of the file system is.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(memory)) {
        if (e.path().filename() == ".lock") continue; // says who holds the folder, not what it holds
        std::filesystem::last_write_time(e.path(), old);
        names.push_back(e.path().string());
    }
    ASSERT_EQ(Cli({"list"}).status, 0);
    ASSERT_EQ(Cli({"receive", "all", "-o", received}).status, 0);
    ASSERT_EQ(Cli({"delete", "5"}).status, 1); // an empty number: nothing deleted
    // A file that still has the old time was not written again, not even with the same contents.
    for (const auto& name : names)
        EXPECT_TRUE(std::filesystem::last_write_time(name) == old) << name;
}

} // namespace
