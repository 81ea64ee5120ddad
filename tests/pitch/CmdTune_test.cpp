#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "PitchTestFiles.h"

using namespace kestrova::test;

namespace {

struct CliRun {
    // Stays -1 if the program could not be started or did not exit by itself, so a test expecting
    // 0 fails in both cases.
    int status = -1;
    std::string out;
};

// Runs kestrova-cli with the arguments; stderr goes to a file in the folder.
CliRun RunCli(const TempDir& dir, const std::string& args) {
    CliRun run;
    const std::string command = std::string(KESTROVA_CLI_PATH) + " " + args + " 2>" + dir.File("stderr.txt");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t got;
    // Reads up to the end of the output before pclose waits for the child; a child with more
    // output than the pipe holds would otherwise block on writing. The bytes are appended by
    // count, so a zero byte does not cut the text short.
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code: a code of 1 has to be unpacked with
    // WEXITSTATUS, and only after WIFEXITED has confirmed a normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class TuneCommand : public ::testing::Test {
  protected:
    // Single quotes keep a name such as "a 440.wav" one argument. The path itself must not contain
    // a single quote, which would end the quoting early.
    std::string Quoted(const std::string& path) { return "'" + path + "'"; }
    std::string Stderr() {
        std::string text;
        if (FILE* f = std::fopen(m_dir.File("stderr.txt").c_str(), "r")) {
            // An int, not a char, so that the byte 0xFF, which one of the file names here
            // contains, is not mistaken for EOF.
            int ch;
            while ((ch = std::fgetc(f)) != EOF)
                text.push_back(static_cast<char>(ch));
            std::fclose(f);
        }
        return text;
    }
    TempDir m_dir;
};

TEST_F(TuneCommand, JsonInTheOrderGivenWithNullsWhereNothingWasDetected) {
    const std::string a = WriteWav(m_dir, "a 440.wav", Sine(440, 44100, 44100), 1, 44100);
    const std::string silence = WriteWav(m_dir, "silence.wav", std::vector<int16_t>(1000, 0), 1, 44100);
    const std::string missing = m_dir.File("missing.wav");
    const CliRun run =
        RunCli(m_dir, "tune --json " + Quoted(a) + " " + Quoted(missing) + " " + Quoted(silence));
    // The missing file is not done: status 1, named in problems[]; silence is read, and has no pitch.
    ASSERT_EQ(run.status, 1) << run.out;
    const auto json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out;
    EXPECT_EQ(json["outcome"], "partial");
    ASSERT_EQ(json["problems"].size(), 1u) << json["problems"];
    EXPECT_EQ(json["problems"][0]["path"], missing);
    const auto& results = json.at("results");
    ASSERT_EQ(results.size(), 3u);

    EXPECT_EQ(results[0]["path"], a);
    EXPECT_EQ(results[0]["frequency"].get<double>(), 440.0848388671875);
    EXPECT_EQ(results[0]["key"], 69);
    EXPECT_EQ(results[0]["note"], "A3");
    EXPECT_NEAR(results[0]["fine_cents"].get<double>(), -0.334, 0.0005);
    EXPECT_EQ(results[0]["fine_steps"], 0);
    for (int i : {1, 2}) {
        EXPECT_EQ(results[i]["path"], i == 1 ? missing : silence);
        for (const char* key : {"frequency", "key", "note", "fine_cents", "fine_steps"}) {
            EXPECT_TRUE(results[i][key].is_null()) << i << " " << key;
        }
    }
    EXPECT_NE(Stderr().find(missing), std::string::npos);
}

TEST_F(TuneCommand, CentsPrintedToFullPrecision) {
    const std::string a = WriteWav(m_dir, "c.wav", Sine(1000, 48000, 48000), 1, 48000);
    const CliRun run = RunCli(m_dir, "tune --json " + Quoted(a));
    ASSERT_EQ(run.status, 0);
    const auto json = nlohmann::json::parse(run.out);
    // 1200 log2(p / f) computed as in the detector, printed so that it reads back to the same double.
    EXPECT_NEAR(json["results"][0]["fine_cents"].get<double>(), -20.886769, 1e-6);
    EXPECT_EQ(json["results"][0]["fine_steps"], -18);
}

TEST_F(TuneCommand, TextLinesAndExitStatus) {
    const std::string a = WriteWav(m_dir, "a.wav", Sine(440, 44100, 44100), 1, 44100);
    const CliRun ok = RunCli(m_dir, "tune " + Quoted(a));
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.find("440.0848 Hz"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("A3"), std::string::npos) << ok.out;

    const CliRun none =
        RunCli(m_dir, "tune " + Quoted(m_dir.File("x.wav")) + " " + Quoted(m_dir.File("y.wav")));
    // A failed start would also give a non-zero status, so the message is checked too. It names
    // the second file, which shows that the first missing one did not stop the run.
    EXPECT_NE(none.status, 0);
    EXPECT_NE(Stderr().find("y.wav: no such file"), std::string::npos) << Stderr();
}

TEST_F(TuneCommand, JsonOfAFileNameThatIsNotUtf8) {
    const std::string a = WriteWav(m_dir, "tone\xFF.wav", Sine(440, 44100, 44100), 1, 44100);
    const CliRun run = RunCli(m_dir, "tune --json " + Quoted(a));
    ASSERT_EQ(run.status, 0) << run.out;
    const auto json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out;
    EXPECT_EQ(json["results"][0]["path"], m_dir.File("tone\xEF\xBF\xBD.wav")); // U+FFFD in its place
    EXPECT_EQ(json["results"][0]["key"], 69);
}

TEST_F(TuneCommand, SaysWhyAFileWasNotAnalysed) {
    const std::string deep = WriteWav(m_dir, "deep.wav", std::vector<int16_t>(300, 0), 1, 44100, 24);
    const std::string fast = WriteWav(m_dir, "fast.wav", Sine(440, 96000, 1000), 1, 96000);
    const std::string many =
        WriteWav(m_dir, "many.wav", std::vector<int16_t>(size_t(258) * 4, 0), 258, 44100);
    const std::string none = WriteWav(m_dir, "none.wav", std::vector<int16_t>(8, 0), 0, 44100);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {m_dir.Path(), m_dir.Path() + ": is a folder, not a file"},
        {deep, deep + ": not analysed, not a sample the sampler takes: 24 bits (16 needed)"},
        {fast, fast + ": not analysed, not a sample the sampler takes: 96000 Hz (2000 to 48001 needed)"},
        // The entry holds only the low byte of the count; the message gives the count of the file.
        {many, many + ": not analysed, not a sample the sampler takes: 258 channels (1 or 2 needed)"},
        {none, none + ": not analysed, not a sample the sampler takes: 0 channels (1 or 2 needed)"},
    };
    // As the sampler would take them, unconverted.
    std::string args = "tune --no-convert";
    for (const auto& c : cases)
        args.append(" ").append(Quoted(c.path)); // " " + text trips GCC 12's -Wrestrict at -O3
    const CliRun run = RunCli(m_dir, args);
    // The WAV files were read, though not analysed; the folder and the file of no channels were not.
    EXPECT_EQ(run.status, 1) << run.out;
    const std::string errors = Stderr();
    for (const auto& c : cases)
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
}

} // namespace
