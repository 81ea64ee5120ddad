// What scripts and shells rely on besides the JSON: the exit statuses, the words of the parser's errors,
// standard output for results only, and the completions and man page made from the command table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using CliRun = kestrova::test::ProgramRun;

class CliContractTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;

    CliRun Cli(const std::vector<std::string>& args) {
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    }
    std::string Tone() {
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 3000));
        std::string path = home.File("tone.wav");
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
        return path;
    }
    // The visible commands, as the top-level --help lists them.
    std::vector<std::string> Commands() {
        const std::string help = Cli({"--help"}).out;
        std::vector<std::string> names;
        const size_t start = help.find("Subcommands:\n");
        EXPECT_NE(start, std::string::npos) << help;
        std::istringstream lines(help.substr(start + 13));
        for (std::string line; std::getline(lines, line) && !line.empty();)
            if (line.size() > 2 && line[2] != ' ') names.push_back(line.substr(2, line.find(' ', 2) - 2));
        return names;
    }
};

TEST_F(CliContractTest, EveryHelpShowsTheOneExitStatusTable) {
    const std::string table = Cli({"--help"}).out.substr(Cli({"--help"}).out.find("Exit status:\n"));
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  130 "})
        EXPECT_NE(table.find(status), std::string::npos) << status;
    const std::vector<std::string> commands = Commands();
    EXPECT_EQ(commands,
              (std::vector<std::string>{"doctor", "scan", "find", "info", "tune", "send", "save", "list",
                                        "receive", "rename", "delete", "probe", "midi", "version"}));
    for (const std::string& command : commands) {
        const CliRun help = Cli({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_NE(help.out.find(table), std::string::npos) << command << ":\n" << help.out;
        // Once, and no line past 100 columns.
        EXPECT_EQ(help.out.find("Exit status:"), help.out.rfind("Exit status:")) << command;
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 100u) << command << ": " << line;
    }
}

TEST_F(CliContractTest, UsageErrorsSayWhoSpeaksAndExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* start; // the first line of standard error
    } cases[] = {
        {{"bogus"}, "kestrova-cli: 'bogus' is not a kestrova-cli command; the commands are: doctor, scan, "},
        {{"-q", "bogus", "--json"}, "kestrova-cli: 'bogus' is not a kestrova-cli command"},
        {{}, "kestrova-cli: give a command: doctor, scan, "},
        {{"scan", "--no-such"}, "kestrova-cli: The following argument was not expected: --no-such"},
        {{"info"}, "kestrova-cli: "},
        {{"send", "x.wav", "--start-at", "0"}, "kestrova-cli: "},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        // The expected texts stop early, so the wording after them stays free.
        EXPECT_EQ(run.err.rfind(c.start, 0), 0u) << run.err;
    }
    // With --json a usage error is also a result: standard output must hold a document that
    // parses, with "usage" as its error.
    EXPECT_EQ(nlohmann::json::parse(Cli({"bogus", "--json"}).out)["error"], "usage");
}

// Standard output holds the results only: no bar, no "Sending" line, no note when it is not a terminal,
// and --quiet leaves the notes out of standard error too.
TEST_F(CliContractTest, ProgressAndNotesStayOffStandardOutput) {
    const std::string tone = Tone();
    const CliRun plain = Cli({"send", "--emulate", "A3000", tone});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("Sampler:"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("Sending"), std::string::npos) << plain.out;
    // A progress bar redraws its line with a carriage return, so finding none means that no bar
    // was drawn.
    EXPECT_EQ(plain.out.find('\r'), std::string::npos);
    EXPECT_EQ(plain.err.find('\r'), std::string::npos); // not a terminal: no bar
    EXPECT_NE(plain.err.find("Sampler: Yamaha A3000"), std::string::npos) << plain.err;
    EXPECT_NE(plain.out.find("Sent 1 of 1 sample(s)"), std::string::npos) << plain.out;

    const CliRun quiet = Cli({"send", "-q", "--emulate", "A3000", tone});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    // Quiet means nothing at all on standard error, while the result line below stays on standard
    // output.
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(quiet.out.find("Sent 1 of 1 sample(s)"), std::string::npos) << quiet.out;
}

// --verbose is the trace switch: the SMDI exchange shows on standard error.
TEST_F(CliContractTest, VerbosePrintsTheTrace) {
    const std::string tone = Tone();
    Cli({"send", "--emulate", "A3000", tone}); // the sampler is remembered from here on
    // Both compared runs come after the sampler is remembered, so --verbose is the only difference
    // between them.
    const CliRun quietRun = Cli({"send", "--emulate", "A3000", tone});
    const CliRun verbose = Cli({"--verbose", "send", "--emulate", "A3000", tone});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    // The margin of 100 characters asks for more than a stray extra line without fixing the
    // wording of the trace.
    EXPECT_GT(verbose.err.size(), quietRun.err.size() + 100) << verbose.err;
    EXPECT_EQ(verbose.out, quietRun.out);
}

// A NAK or an unknown reply to Master Identify is named, not only given as a number.
TEST_F(CliContractTest, TheReplyThatStoppedACommandIsNamed) {
    const std::string tone = Tone();
    struct Case {
        const char* fault;
        const char* named;
    } cases[] = {
        {"nak", "SMDIM_NAK, 0x1010000"}, {"unknown", "SMDIM_UNKNOWN"}, {"reject", "SMDIM_MESSAGEREJECT"}};
    for (const auto& c : cases) {
        // Builds a bus such as "A3000+nak@identify", so each case differs only in the fault.
        const std::string bus = std::string("A3000+") + c.fault + "@identify";
        // Both a sending and a listing command must name the reply. The first vector is spelled
        // out because the element type can't be deduced from bare braces.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"send", "--emulate", bus, tone}, {"list", "--emulate", bus}}) {
            const CliRun run = Cli(args);
            EXPECT_EQ(run.status, 1) << args[0] << " " << c.fault;
            EXPECT_NE(run.err.find("the sampler's reply: "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        }
        // doc is not const, so a missing "reply" or "name" reads as null and fails the check below
        // instead of being undefined behaviour.
        auto doc = nlohmann::json::parse(Cli({"list", "--emulate", bus, "--json"}).out);
        EXPECT_TRUE(doc["reply"]["name"].is_string()) << doc.dump();
    }
}

// The completions and the man page come from the command table: every command and option is in them.
TEST_F(CliContractTest, CompletionsAndManPageHoldEveryCommandAndOption) {
    const CliRun bash = Cli({"completions", "bash"});
    const CliRun zsh = Cli({"completions", "zsh"});
    const CliRun fish = Cli({"completions", "fish"});
    const CliRun man = Cli({"manpage"});
    for (const CliRun* r : {&bash, &zsh, &fish, &man})
        ASSERT_EQ(r->status, 0) << r->err;
    EXPECT_NE(bash.out.find("complete -F _kestrova_cli kestrova-cli"), std::string::npos);
    EXPECT_EQ(zsh.out.rfind("#compdef kestrova-cli\n", 0), 0u);
    EXPECT_EQ(Cli({"completions", "tcsh"}).status, 2);
    // Hidden: for packagers, not in --help.
    EXPECT_EQ(Cli({"--help"}).out.find("completions"), std::string::npos);
    for (const char* section : {".SH NAME\nkestrova\\-cli \\- ", ".SH EXIT STATUS", ".SH EXAMPLES",
                                ".SH FILES", ".SH ENVIRONMENT", ".SH SEE ALSO", "KESTROVA_DEBUG", "lsscsi"})
        EXPECT_NE(man.out.find(section), std::string::npos) << section;
    const std::regex option(R"(^\s+(?:-\w,)?(--[a-z][a-z-]*))");
    for (const std::string& command : Commands()) {
        EXPECT_NE(man.out.find(".SS \"" + command + "\""), std::string::npos) << command;
        EXPECT_NE(bash.out.find("    " + command + ")\n        case $prev in"), std::string::npos) << command;
        EXPECT_NE(zsh.out.find("'" + command + ":"), std::string::npos) << command;
        EXPECT_NE(fish.out.find("-a " + command + " "), std::string::npos) << command;
        std::istringstream help(Cli({command, "--help"}).out);
        for (std::string line; std::getline(help, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, option)) continue;
            const std::string name = m[1];
            std::string roff;
            for (char c : name)
                roff += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(man.out.find("\\fB" + roff + "\\fR"), std::string::npos) << command << " " << name;
            EXPECT_NE(bash.out.find(name), std::string::npos) << command << " " << name;
            EXPECT_NE(fish.out.find("-l " + name.substr(2)), std::string::npos) << command << " " << name;
        }
    }
}

} // namespace
