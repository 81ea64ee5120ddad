// The completion scripts as each shell runs them: bash's completion function, fish's own completer, and
// the lines zsh's _arguments receives. File names keep their spaces and quotes, an option's value offers
// that option's values, and the descriptions keep their punctuation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempDir.h"

namespace {

using kestrova::test::ProgramRun;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class CliCompletionsTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir dir;

    void SetUp() override {
        for (const char* shell : {"bash", "zsh", "fish"}) {
            const ProgramRun made = kestrova::test::RunProgram(KESTROVA_CLI_PATH, {"completions", shell});
            ASSERT_EQ(made.status, 0) << made.err;
            std::ofstream(dir.File(std::string("completion.") + shell)) << made.out;
        }
        for (const char* name : {"001 LoopC3Stereo.wav", "002 Kick's.wav"})
            std::ofstream(dir.File(name)) << "";
        mkdir(dir.File("my dir").c_str(), 0700);
    }

    // Runs a script of the shell in the test's folder.
    ProgramRun Shell(const std::string& shell, const std::string& script) {
        return kestrova::test::RunProgram("/usr/bin/" + shell, {"-c", "cd " + dir.Path() + " && " + script});
    }

    // What bash's completion function offers for the words (the last one is the word being completed).
    std::vector<std::string> Bash(const std::string& words, int index) {
        const ProgramRun run = Shell("bash", "source ./completion.bash; COMP_WORDS=(" + words +
                                                 "); COMP_CWORD=" + std::to_string(index) +
                                                 "; _kestrova_cli; printf '%s\\n' \"${COMPREPLY[@]}\"");
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> out;
        for (const std::string& line : Lines(run.out))
            if (!line.empty()) out.push_back(line);
        return out;
    }

    // What fish offers for the command line, without the descriptions.
    std::vector<std::string> Fish(const std::string& line) {
        const ProgramRun run = Shell("fish", "source ./completion.fish; complete -C '" + line + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> out;
        for (const std::string& l : Lines(run.out))
            out.push_back(l.substr(0, l.find('\t')));
        return out;
    }
};

TEST_F(CliCompletionsTest, BashKeepsFileNamesWholeAndOffersEachOptionsValues) {
    const std::vector<std::string> files = {"001 LoopC3Stereo.wav", "002 Kick's.wav"};
    EXPECT_EQ(Bash("kestrova-cli info 00", 2), files);
    EXPECT_EQ(Bash("kestrova-cli send --mixdown ''", 3),
              (std::vector<std::string>{"mono", "stereo", "average"}));
    EXPECT_EQ(Bash("kestrova-cli send --emulate A3", 3), (std::vector<std::string>{"A3000"}));
    EXPECT_EQ(Bash("kestrova-cli send --rate 4", 3), (std::vector<std::string>{"44100", "48000"}));
    EXPECT_EQ(Bash("kestrova-cli send --renumber C3", 3), (std::vector<std::string>{"C3"}));
    // A folder for -o of receive, a number for --step: no file names.
    EXPECT_EQ(Bash("kestrova-cli receive all -o ''", 4), (std::vector<std::string>{"my dir"}));
    EXPECT_TRUE(Bash("kestrova-cli send --step ''", 3).empty());
    EXPECT_EQ(Bash("kestrova-cli sen", 1), (std::vector<std::string>{"send"}));
}

TEST_F(CliCompletionsTest, FishOffersFilesValuesAndKeepsPunctuation) {
    EXPECT_EQ(Fish("kestrova-cli info 00"),
              (std::vector<std::string>{"001 LoopC3Stereo.wav", "002 Kick's.wav"}));
    EXPECT_EQ(Fish("kestrova-cli send --mixdown "), (std::vector<std::string>{"average", "mono", "stereo"}));
    const ProgramRun described =
        Shell("fish", "source ./completion.fish; complete -C 'kestrova-cli send --dev'");
    EXPECT_NE(described.out.find(
                  "--device\tThe sampler's device, /dev/sgN or H:C:T:L (adapter:channel:target:lun)"),
              std::string::npos)
        << described.out;
}

TEST_F(CliCompletionsTest, ZshArgumentsGetTheSpecsWithPunctuationAndValues) {
    // _arguments replaced by one that prints what it is given: its lines after zsh's own quoting.
    const ProgramRun run =
        Shell("zsh", "_arguments() { if [[ $1 == -C ]]; then state=argument; else print -rl -- "
                     "\"$@\"; fi }; _describe() {}; words=(send x); source ./completion.zsh");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> arguments = Lines(run.out);
    auto has = [&](const std::string& line) {
        return std::find(arguments.begin(), arguments.end(), line) != arguments.end();
    };
    EXPECT_TRUE(has("--device[The sampler's device, /dev/sgN or H:C:T:L (adapter:channel:target:lun); it is "
                    "checked with INQUIRY instead of searching every bus]:DEVICE:_files"))
        << run.out;
    EXPECT_TRUE(has("--mixdown[Mix files of more than two channels down to mono or stereo by their speaker "
                    "layout, or average every channel alike into mono (for files that name no "
                    "layout)]:MODE:(mono stereo average)"))
        << run.out;
    EXPECT_TRUE(has("*:file:_files")) << run.out;
    // The commands' descriptions, as _describe gets them.
    const ProgramRun commands = Shell("zsh", "_arguments() { state=command }; _describe() { print -rl -- "
                                             "\"${(@P)2}\" }; source ./completion.zsh");
    EXPECT_NE(commands.out.find("doctor:Check what a real sampler needs: the sg driver"), std::string::npos)
        << commands.out;
}

} // namespace
