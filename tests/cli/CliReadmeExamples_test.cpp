// The README's examples as written, each block on a fresh checkout's folder: every line of a code block
// that starts with kestrova-cli runs through the shell (globs and redirections as a user's shell takes
// them), with the emulated sampler put in place of the adapters, and must succeed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "Sf2Writer.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using kestrova::test::ProgramRun;

// The README's code blocks, each the kestrova-cli lines it holds without their comments.
std::vector<std::vector<std::string>> ExampleBlocks() {
    std::ifstream in(KESTROVA_README);
    std::vector<std::vector<std::string>> blocks;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        const bool example = line.rfind("    kestrova-cli ", 0) == 0;
        if (example) {
            if (!inBlock) blocks.emplace_back();
            std::string command = line.substr(4);
            if (const size_t comment = command.find("  #"); comment != std::string::npos)
                command.erase(comment);
            while (!command.empty() && command.back() == ' ')
                command.pop_back();
            blocks.back().push_back(command);
        }
        // A continuation line of a comment (deeper indented, starting with #) stays in the block.
        const bool continued = line.find_first_not_of(' ') != std::string::npos &&
                               line[line.find_first_not_of(' ')] == '#' && line.rfind("     ", 0) == 0;
        inBlock = example || (inBlock && continued);
    }
    return blocks;
}

class CliReadmeExamplesTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;

    // A folder as a fresh checkout has it (examples/), with the files the instrument examples name.
    std::string Checkout(const std::string& name) {
        std::string dir = home.File(name);
        std::filesystem::create_directories(dir + "/drums");
        std::filesystem::copy(KESTROVA_EXAMPLES, dir + "/examples");
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(220, 44100, 4000));
        for (const char* wav :
             {"/drums/kick.wav", "/drums/snare.wav", "/soft.wav", "/loud.wav", "/piano.wav"})
            kestrova::test::WriteFile(dir + wav, kestrova::test::BuildWav(layout));
        std::ofstream(dir + "/Piano.sfz")
            << "<region> sample=piano.wav lokey=48 hikey=72 pitch_keycenter=60\n";
        std::ofstream(dir + "/Strings.sfz") << "<region> sample=soft.wav key=60 lovel=1 hivel=63\n"
                                               "<region> sample=loud.wav key=60 lovel=64 hivel=127\n";
        kestrova::test::Sf2Bank bank;
        bank.samples.push_back({"Bass", {}, 2000});
        bank.instruments.push_back({"Bass", {kestrova::test::Sf2Zone{}}});
        kestrova::test::Sf2Preset preset;
        preset.name = "Finger Bass";
        preset.program = 33;
        preset.instruments = {0};
        bank.presets.push_back(preset);
        kestrova::test::WriteSf2(dir + "/Bank.sf2", bank);
        return dir;
    }

    ProgramRun Shell(const std::string& dir, const std::string& command) {
        return kestrova::test::RunProgram(
            "/bin/sh", {"-c", "cd '" + dir + "' && " + command},
            {{{"XDG_CONFIG_HOME", home.File("config")}, {"XDG_CACHE_HOME", home.File("cache")}}, {}});
    }
};

TEST_F(CliReadmeExamplesTest, EveryExampleRunsAsWritten) {
    const auto blocks = ExampleBlocks();
    ASSERT_GE(blocks.size(), 4u);
    size_t ran = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const std::string dir = Checkout("block" + std::to_string(b));
        const std::string memory = dir + "/memory";
        const std::string bus = " --emulate 0:5=A3000+samples=128 --emulate-memory " + memory;
        // The sampler holds numbers 1 to 8, as the memory examples assume.
        for (const char* fill : {"send examples", "send --append examples"}) {
            const ProgramRun setup = Shell(dir, std::string(KESTROVA_CLI_PATH) + " " + fill + bus);
            ASSERT_EQ(setup.status, 0) << fill << "\n" << setup.err;
        }
        for (const std::string& example : blocks[b]) {
            SCOPED_TRACE(example);
            // The MIDI examples name a port of real hardware (hw:1,0): the MIDI tests run them emulated.
            if (example.find("midi") != std::string::npos ||
                example.find("--set-ranges") != std::string::npos)
                continue;
            // scan asks the bus only: no memory to keep.
            const bool scan = example.rfind("kestrova-cli scan", 0) == 0;
            // A send as numbers 1, 2, 3 ... goes to an empty sampler: over held samples it asks for
            // --replace.
            const bool fresh = example.rfind("kestrova-cli send", 0) == 0 &&
                               example.find("--append") == std::string::npos &&
                               example.find("--start-at") == std::string::npos &&
                               example.find("--replace") == std::string::npos;
            const std::string command = KESTROVA_CLI_PATH +
                                        example.substr(std::string("kestrova-cli").size()) +
                                        (scan    ? std::string(" --emulate 0:5=A3000")
                                         : fresh ? " --emulate 0:5=A3000+samples=128 --emulate-memory " +
                                                       dir + "/fresh" + std::to_string(ran)
                                                 : bus);
            const ProgramRun run = Shell(dir, command);
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            ++ran;
        }
    }
    EXPECT_GE(ran, 18u);
}

} // namespace
