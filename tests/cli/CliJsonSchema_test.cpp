// The JSON contract of kestrova-cli: every command on its success and on each of its failure paths, each
// document checked against res/schema/kestrova-cli.schema.json (the file the package installs) and each
// exit status against the table; and every command that prints fails on a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FakeSysfs.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using nlohmann::json;

struct Case {
    const char* name;
    std::vector<std::string> args; // --json is added
    int status;
    const char* outcome;
    const char* error; // nullptr: null (completed)
    std::function<void()> inChild = {};
};

// In the program's process before exec: a helper process that presses Ctrl-C once the program handles
// it (its SIGINT is caught or blocked for the signal thread, as /proc says), a moment later, so that the
// command is under way.
void CtrlCOnceCaught() {
    const pid_t program = ::getpid();
    if (::fork() != 0) return;
    const std::string status = "/proc/" + std::to_string(program) + "/status";
    for (int i = 0; i < 400; ++i) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("SigCgt:", 0) != 0 && line.rfind("SigBlk:", 0) != 0) continue;
            if ((std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1) {
                ::usleep(300000);
                ::kill(program, SIGINT);
                ::_exit(0);
            }
        }
        ::usleep(25000);
    }
    ::_exit(0);
}

class CliJsonSchemaTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string files = home.File("files");
    std::string memory = home.File("memory");
    std::string docs = home.File("docs");
    std::string tone = files + "/tone.wav";
    std::string deep = files + "/deep.wav";
    std::string missing = files + "/missing.wav";

    void SetUp() override {
        mkdir(files.c_str(), 0700);
        mkdir(docs.c_str(), 0700);
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 2000));
        layout.withSmpl = true;
        layout.unityNote = 60;
        layout.loopCount = 1;
        layout.loopEnd = 1999;
        kestrova::test::WriteFile(tone, kestrova::test::BuildWav(layout));
        layout.bitsPerSample = 24;
        layout.data.assign(size_t(300) * 3, 0);
        kestrova::test::WriteFile(deep, kestrova::test::BuildWav(layout));
        kestrova::test::WavLayout longer;
        longer.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 40000));
        kestrova::test::WriteFile(files + "/long.wav", kestrova::test::BuildWav(longer));
        longer.channels = 2;
        longer.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 500, 2));
        kestrova::test::WriteFile(files + "/stereo.wav", kestrova::test::BuildWav(longer));
    }

    kestrova::test::ProgramRun Cli(const std::vector<std::string>& args,
                                   const std::function<void()>& inChild = {}) {
        return kestrova::test::RunProgram(
            KESTROVA_CLI_PATH, args,
            {{{"XDG_CONFIG_HOME", home.Path()}, {"XDG_CACHE_HOME", home.File("cache")}}, inChild});
    }
    std::vector<std::string> Bus(const char* command, std::vector<std::string> args) {
        std::vector<std::string> out = {command, "--emulate", "0:5=A3000+samples=16", "--emulate-memory",
                                        memory};
        out.insert(out.end(), args.begin(), args.end());
        return out;
    }

    // Runs the case, checks its status, outcome and error, and keeps its document for the schema.
    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const auto run = Cli(args, c.inChild);
        EXPECT_EQ(run.status, c.status) << run.err;
        const json doc = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << run.out << run.err;
        ASSERT_TRUE(doc.is_object()) << run.out;
        const auto ordered = nlohmann::ordered_json::parse(run.out);
        ASSERT_GE(ordered.size(), 2u);
        EXPECT_EQ(ordered.begin().key(), "schema");
        EXPECT_EQ(std::next(ordered.begin()).key(), "command");
        EXPECT_EQ(doc.value("schema", 0), 2);
        EXPECT_EQ(doc.value("outcome", ""), c.outcome) << run.out;
        if (c.error == nullptr) {
            EXPECT_TRUE(doc["error"].is_null()) << run.out;
            EXPECT_TRUE(doc["advice"].is_null()) << run.out;
        } else {
            EXPECT_EQ(doc["error"], c.error) << run.out;
            EXPECT_TRUE(doc["advice"].is_string()) << run.out;
        }
        m_names.push_back(docs + "/" + std::to_string(m_names.size()) + ".json");
        std::ofstream(m_names.back()) << run.out;
        m_cases.push_back(c.name);
    }

    // Every kept document against the schema, by Debian's validator.
    void Validate() {
        std::vector<std::string> args = {KESTROVA_VALIDATE_DOCUMENTS, KESTROVA_SCHEMA};
        args.insert(args.end(), m_names.begin(), m_names.end());
        const auto run = kestrova::test::RunProgram(KESTROVA_PYTHON3, args);
        std::string legend;
        for (size_t i = 0; i < m_cases.size(); ++i)
            legend += std::to_string(i) + ".json: " + m_cases[i] + "\n";
        EXPECT_EQ(run.status, 0) << run.out << run.err << legend;
        // The check itself: a document of the first schema's kind fails it.
        const std::string old = docs + "/old.json";
        std::ofstream(old) << R"({"schema": 1, "outcome": "error", "error": "usage", "message": "x"})";
        EXPECT_EQ(
            kestrova::test::RunProgram(KESTROVA_PYTHON3, {KESTROVA_VALIDATE_DOCUMENTS, KESTROVA_SCHEMA, old})
                .status,
            1);
    }

    std::vector<std::string> m_names;
    std::vector<std::string> m_cases;
};

TEST_F(CliJsonSchemaTest, EveryCommandOnEveryPathFollowsTheSchema) {
    const std::string held = home.File("held");
    const std::vector<Case> cases = {
        // send
        {"send", Bus("send", {tone, tone}), 0, "completed", nullptr},
        {"send, a file missing", Bus("send", {"--replace", tone, missing}), 1, "partial", "not-done"},
        {"send over held samples", Bus("send", {tone}), 2, "refused", "would-replace"},
        {"send, every file missing", Bus("send", {missing}), 1, "refused", "nothing-to-send"},
        {"send, invalid", Bus("send", {deep, "--no-convert"}), 1, "refused", "invalid-entries"},
        {"send --skip-invalid", Bus("send", {"--append", tone, deep, "--no-convert", "--skip-invalid"}), 0,
         "completed", nullptr},
        {"send, no sampler", {"send", tone, "--emulate", "0:0=disk"}, 1, "refused", "no-sampler"},
        {"send, sampler in use", {"send", tone, "--emulate", "A3000+inuse"}, 1, "refused", "sampler-in-use"},
        {"send, failed",
         {"send", tone, "--emulate", "0:5=A3000+nak@1", "--poll-delay", "0"},
         1,
         "failed",
         "unexpected-reply"},
        {"send, partial",
         {"send", tone, files + "/long.wav", "--emulate", "0:5=A3000+nak@5", "--poll-delay", "0"},
         1,
         "partial",
         "unexpected-reply"},
        {"send, usage", {"send", tone, "--bogus"}, 2, "usage", "usage"},
        // save
        {"save", {"save", tone, "-o", home.File("kit.sfz")}, 0, "completed", nullptr},
        {"save, a file missing",
         {"save", tone, missing, "-o", home.File("kit.sfz")},
         1,
         "partial",
         "not-done"},
        {"save, unwritable", {"save", tone, "-o", home.File("no/such/kit.sfz")}, 1, "failed", "not-written"},
        {"save, usage", {"save", tone, "-o", home.File("kit.txt")}, 2, "usage", "usage"},
        // info and tune
        {"info", {"info", tone, deep}, 0, "completed", nullptr},
        {"info, a file missing", {"info", tone, missing}, 1, "partial", "not-done"},
        {"info, nothing read", {"info", missing}, 1, "failed", "not-done"},
        {"info, usage", {"info", tone, "--mixdown", "5.1"}, 2, "usage", "usage"},
        {"tune", {"tune", tone}, 0, "completed", nullptr},
        {"tune, a file missing", {"tune", tone, missing}, 1, "partial", "not-done"},
        {"tune, usage", {"tune"}, 2, "usage", "usage"},
        // scan and find
        {"scan", {"scan", "--emulate", "0:0=disk,0:5=A3000"}, 0, "completed", nullptr},
        {"scan, usage", {"scan", "--emulate", ""}, 2, "usage", "usage"},
        {"find", Bus("find", {}), 0, "completed", nullptr},
        {"find, no sampler", {"find", "--emulate", "0:0=disk"}, 1, "refused", "no-sampler"},
        {"find, in use", {"find", "--emulate", "A3000+inuse"}, 1, "refused", "sampler-in-use"},
        // the memory
        {"list", Bus("list", {}), 0, "completed", nullptr},
        {"list, no sampler", {"list", "--emulate", "0:0=disk"}, 1, "refused", "no-sampler"},
        {"list, in use", {"list", "--emulate", "A3000+inuse"}, 1, "refused", "sampler-in-use"},
        {"list, failed",
         {"list", "--emulate", "0:5=A3000+nak@headerrequest"},
         1,
         "failed",
         "unexpected-reply"},
        {"receive", Bus("receive", {"1", "2", "-o", home.File("new/backup")}), 0, "completed", nullptr},
        {"receive, files exist", Bus("receive", {"1", "-o", home.File("new/backup")}), 1, "failed",
         "not-done"},
        {"receive, an empty number", Bus("receive", {"1", "9", "-o", home.File("again")}), 1, "partial",
         "not-done"},
        {"receive, no folder", Bus("receive", {"1", "-o", tone + "/sub"}), 1, "failed", "folder-missing"},
        {"receive, usage", Bus("receive", {"0"}), 2, "usage", "usage"},
        {"rename", Bus("rename", {"1", "Renamed"}), 0, "completed", nullptr},
        {"rename, usage", Bus("rename", {"0", "Renamed"}), 2, "usage", "usage"},
        {"rename, no such number", Bus("rename", {"99", "Renamed"}), 1, "failed", "wrong-number"},
        {"rename, no sampler", {"rename", "1", "x", "--emulate", "0:0=disk"}, 1, "refused", "no-sampler"},
        // the MIDI side
        {"midi ports", {"midi", "ports", "--emulate", "A4000"}, 0, "completed", nullptr},
        {"midi check", {"midi", "check", "emu:0:5", "--emulate", "A4000"}, 0, "completed", nullptr},
        {"midi check, no such port",
         {"midi", "check", "nosuch", "--emulate", "A4000"},
         1,
         "failed",
         "no-answer"},
        {"send --midi", Bus("send", {tone, "--midi", "emu:0:5"}), 0, "completed", nullptr},
        {"send --midi, no such port", Bus("send", {tone, "--midi", "nosuch"}), 1, "failed", "no-sampler"},
        {"send --midi, a stereo entry", Bus("send", {tone, files + "/stereo.wav", "--midi", "emu:0:5"}), 1,
         "failed", "not-done"},
        {"receive --midi",
         Bus("receive", {"1", "--midi", "emu:0:5", "-o", home.File("new/backup"), "--force"}), 0, "completed",
         nullptr},
        {"receive --midi, usage",
         Bus("receive", {"99999", "--midi", "emu:0:5", "-o", home.File("new/backup")}), 2, "usage", "usage"},
        {"probe", Bus("probe", {}), 0, "completed", nullptr},
        {"probe, no sampler", {"probe", "--emulate", "0:0=disk"}, 1, "refused", "no-sampler"},
        {"delete", Bus("delete", {"1"}), 0, "completed", nullptr},
        {"delete, an empty number", Bus("delete", {"2", "9"}), 1, "partial", "not-done"},
        {"delete, nothing there", Bus("delete", {"9"}), 1, "failed", "not-done"},
        {"delete, usage", Bus("delete", {"3-1"}), 2, "usage", "usage"},
        {"unknown command", {"bogus"}, 2, "usage", "usage"},
    };
    for (const Case& c : cases)
        Run(c);

    // Ctrl-C while the sampler answers Wait, to a batch and to a memory command.
    Run({"send, cancelled",
         {"send", tone, "--emulate", "0:5=A3000+wait=100000@sampleheader"},
         130,
         "cancelled",
         "cancelled",
         CtrlCOnceCaught});
    Run({"list, cancelled",
         {"list", "--emulate", "0:5=A3000+wait=100000@headerrequest"},
         130,
         "cancelled",
         "cancelled",
         CtrlCOnceCaught});

    // The memory folder held by another command: refused at once with --no-wait.
    const int fd = ::open((memory + "/.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    Run({"list, memory in use", Bus("list", {"--no-wait"}), 1, "refused", "memory-in-use"});
    Run({"send, memory in use", Bus("send", {tone, "--no-wait"}), 1, "refused", "memory-in-use"});
    ::close(fd);

    kestrova::test::FakeSysfs ready;
    ready.LoadSg();
    ready.AddHost(1, "aic7xxx");
    ready.AddDevice(1, 0, 5, 0, 3, "YAMAHA", "Sampler A3000", 0, 0666);
    Run({"doctor",
         {"doctor", "--sys-root", ready.Sys(), "--dev-root", ready.Dev()},
         0,
         "completed",
         nullptr});
    kestrova::test::FakeSysfs none;
    none.LoadSg();
    Run({"doctor, no sampler",
         {"doctor", "--sys-root", none.Sys(), "--dev-root", none.Dev()},
         1,
         "failed",
         "no-sampler-ready"});

    Validate();
}

// A result that did not reach standard output is a failure: a full disk is said, and the status is 1.
TEST_F(CliJsonSchemaTest, EveryCommandThatPrintsFailsOnAFullDisk) {
    ASSERT_EQ(Cli({"send", tone, "--emulate", "0:5=A3000+samples=16", "--emulate-memory", memory}).status, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"version"},
        {"send", "--help"},
        {"info", tone},
        {"info", tone, "--json"},
        {"tune", tone},
        {"tune", tone, "--json"},
        {"scan", "--emulate", "A3000"},
        {"scan", "--emulate", "A3000", "--json"},
        {"doctor"},
        {"doctor", "--json"},
        {"find", "--emulate", "A3000"},
        {"find", "--emulate", "A3000", "--json"},
        {"save", tone, "-o", home.File("full.sfz")},
        Bus("send", {tone}),
        Bus("send", {tone, "--json"}),
        Bus("list", {}),
        Bus("list", {"--json"}),
        Bus("receive", {"1", "-o", home.File("full"), "--force"}),
        Bus("receive", {"1", "-o", home.File("full"), "--force", "--json"}),
        Bus("rename", {"1", "Full", "--json"}),
        Bus("probe", {"--json"}),
        {"completions", "bash"},
        {"manpage"},
    };
    for (const auto& args : commands) {
        std::string name;
        for (const auto& a : args)
            name += a + " ";
        SCOPED_TRACE(name);
        const auto run = Cli(args, [] {
            const int full = ::open("/dev/full", O_WRONLY);
            if (full >= 0) ::dup2(full, 1);
        });
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("kestrova-cli: cannot write the results: No space left on device"),
                  std::string::npos)
            << run.err;
    }
}

// An entry the sampler cannot take says why, in the table under its row and in the JSON.
TEST_F(CliJsonSchemaTest, InfoGivesTheReasonOfAnInvalidEntry) {
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 100));
    layout.channels = 0;
    kestrova::test::WriteFile(files + "/none.wav", kestrova::test::BuildWav(layout));
    const std::string path = files + "/none.wav";
    const auto text = Cli({"info", path});
    // The converter could not read it either: its words follow the rule the file breaks.
    EXPECT_NE(
        text.out.find("\n     invalid: 0 channels (1 or 2 needed); the converter says it cannot be read: "),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\nNot ready to send: 1 of 1 sample(s) cannot go to the sampler"),
              std::string::npos)
        << text.out;
    const json doc = json::parse(Cli({"info", path, "--json"}).out);
    EXPECT_EQ(doc["samples"][0]["valid"], false);
    EXPECT_EQ(doc["samples"][0]["invalid_reason"].get<std::string>().rfind("0 channels (1 or 2 needed); ", 0),
              0u);
    // Without conversion the rule alone is the reason.
    const json off = json::parse(Cli({"info", path, "--json", "--no-convert"}).out);
    EXPECT_EQ(off["samples"][0]["invalid_reason"], "0 channels (1 or 2 needed)");
}

// The reason given is the one that holds: with conversion on, 24 bits and six channels are no reason,
// the missing mix-down is; a format tag the converter cannot read either is not "turn on conversion".
TEST_F(CliJsonSchemaTest, TheReasonOfAnInvalidEntryIsTheOneThatHolds) {
    kestrova::test::WavLayout six;
    six.channels = 6;
    six.bitsPerSample = 24;
    six.data.assign(size_t(6) * 3 * 100, 0);
    kestrova::test::WriteFile(files + "/six.wav", kestrova::test::BuildWav(six));
    kestrova::test::WavLayout tag;
    tag.formatTag = 0x1234;
    tag.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 100));
    kestrova::test::WriteFile(files + "/tag.wav", kestrova::test::BuildWav(tag));
    const json on = json::parse(Cli({"info", files + "/six.wav", files + "/tag.wav", "--json"}).out);
    ASSERT_EQ(on["samples"].size(), 2u);
    const std::string sixWhy = on["samples"][0]["invalid_reason"];
    EXPECT_NE(sixWhy.find("choose a mix-down"), std::string::npos) << sixWhy;
    EXPECT_EQ(sixWhy.find("24 bits"), std::string::npos) << sixWhy;
    const std::string tagWhy = on["samples"][1]["invalid_reason"];
    EXPECT_EQ(tagWhy.rfind("format tag 0x1234, not PCM; the converter says it cannot be read", 0), 0u)
        << tagWhy;
    EXPECT_EQ(tagWhy.find("turn on conversion"), std::string::npos) << tagWhy;
    // The row says the same.
    const auto text = Cli({"info", files + "/six.wav"});
    EXPECT_NE(text.out.find("invalid: cannot be sent: it has 6 channels"), std::string::npos) << text.out;

    const json off =
        json::parse(Cli({"info", files + "/six.wav", files + "/tag.wav", "--json", "--no-convert"}).out);
    EXPECT_EQ(off["samples"][0]["invalid_reason"], "24 bits (16 needed), 6 channels (1 or 2 needed)");
    EXPECT_EQ(off["samples"][1]["invalid_reason"],
              "format tag 0x1234, not PCM (turn on conversion, or convert it "
              "to PCM)");
}

} // namespace
