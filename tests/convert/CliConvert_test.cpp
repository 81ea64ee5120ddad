// kestrova-cli info and send with files that are converted on the way in, as a script would run them.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "RunProgram.h"
#include "SoundFixture.h"
#include "TempDir.h"
#include "WavWriter.h"

using kestrova::test::SoundFileLayout;
using kestrova::test::Tones;
using Json = nlohmann::json;

namespace {

// Runs the real program as a child process. Its configuration and cache folders are pointed into
// the test's own temporary directory, so saved settings or earlier conversions of the user cannot
// change a result.
class CliConvert : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    // Initialised from home, so home must stay declared above it.
    std::string files = home.File("files");

    void SetUp() override { mkdir(files.c_str(), 0700); }

    // Writes a 440 Hz tone at half of full scale; frames counts per channel, so 9600 at 96000 Hz
    // last 0.1 s. A failed write is reported but the path is still returned.
    std::string Make(const std::string& name, int format, int rate, int channels, size_t frames) {
        SoundFileLayout sound;
        sound.format = format;
        sound.rate = rate;
        sound.channels = channels;
        sound.frames = Tones({{440.0, 0.5}}, rate, frames, channels);
        std::string error;
        std::string path = files + "/" + name;
        EXPECT_TRUE(kestrova::test::WriteSound(path, sound, error)) << error;
        return path;
    }
    // Waits for the program to end and hands back its status and both output streams. Calls within
    // one test share the cache folder.
    kestrova::test::ProgramRun Cli(const std::vector<std::string>& args) {
        return kestrova::test::RunProgram(
            KESTROVA_CLI_PATH, args,
            {{{"XDG_CONFIG_HOME", home.File("config")}, {"XDG_CACHE_HOME", home.File("cache")}}, {}});
    }
};

TEST_F(CliConvert, InfoJsonSaysForEachFileWhetherAndHowItIsConverted) {
    const std::string hi = Make("hi.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, 9600);
    const std::string flac = Make("b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 4410);
    const std::string six = Make("six.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 6, 480);

    auto run = Cli({"info", "--json", hi, flac, six});
    // The six-channel file cannot be sent as it is: not done, status 1.
    ASSERT_EQ(run.status, 1) << run.err;
    Json out = Json::parse(run.out);
    ASSERT_EQ(out["rows"].size(), 2u);
    EXPECT_EQ(out["rows"][0]["kHz"], "48.0");
    EXPECT_EQ(out["rows"][0]["Bit"], "24\u219216");
    EXPECT_EQ(out["rows"][0]["V"], "+");
    EXPECT_EQ(out["files"][0]["converted"]["from"], "24-bit 96 kHz stereo WAV");
    EXPECT_EQ(out["files"][0]["converted"]["to"], "16-bit 48 kHz stereo");
    EXPECT_EQ(out["samples"][0]["converted"], out["files"][0]["converted"]);
    EXPECT_EQ(out["files"][1]["converted"]["from"], "16-bit 44.1 kHz mono FLAC");
    EXPECT_EQ(out["files"][2]["in_list"], false);
    EXPECT_TRUE(out["files"][2]["converted"].is_null());
    ASSERT_EQ(out["problems"].size(), 1u);
    EXPECT_EQ(out["problems"][0]["path"], six);
    EXPECT_EQ(out["problems"][0]["code"], "not-converted");
    EXPECT_NE(out["problems"][0]["message"].get<std::string>().find("6 channels"), std::string::npos);
    EXPECT_NE(run.err.find(six + ": skipped, cannot be sent: it has 6 channels"), std::string::npos)
        << run.err;

    // The settings as options: a lower rate, a mix-down.
    run = Cli({"info", "--json", "--rate", "22050", "--mixdown", "stereo", hi, six});
    ASSERT_EQ(run.status, 0) << run.err;
    out = Json::parse(run.out);
    EXPECT_EQ(out["rows"][0]["kHz"], "22.1");
    EXPECT_EQ(out["rows"][1]["C"], "2");
    EXPECT_EQ(out["files"][1]["converted"]["to"], "16-bit 22.05 kHz stereo");

    // Off: as before, the 24-bit file is invalid and the FLAC file is no WAV file.
    run = Cli({"info", "--json", "--no-convert", hi, flac});
    out = Json::parse(run.out);
    ASSERT_EQ(out["rows"].size(), 1u);
    EXPECT_EQ(out["rows"][0]["V"], "-");
    EXPECT_EQ(out["rows"][0]["Bit"], "24");
    EXPECT_TRUE(out["files"][0]["converted"].is_null());

    EXPECT_EQ(Cli({"info", "--rate", "96000", hi}).status, 2);
    EXPECT_EQ(Cli({"info", "--mixdown", "5.1", hi}).status, 2);
}

// Checks both ends of a transfer: the manifest dumped by the emulated sampler, and the program's
// own JSON. The upper-case extensions must be recognised too.
TEST_F(CliConvert, SendTakesAFolderOfAudioFilesAndTheSamplerGetsSixteenBits) {
    Make("a.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, 9600);
    Make("b.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 88200, 1, 8820);
    Make("c.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 32000, 1, 3200);
    std::ofstream(files + "/notes.txt") << "not audio";
    const std::string dump = home.File("dump");
    auto run = Cli({"send", "--json", "--emulate", "0:5=A3000", "--emulate-dump", dump, files});
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream in(dump + "/manifest.json");
    std::stringstream text;
    text << in.rdbuf();
    const Json samples = Json::parse(text.str())["samples"];
    // The text file in the folder is passed over, and the samples arrive in name order.
    ASSERT_EQ(samples.size(), 3u);
    // Periods are nanoseconds per frame, cut to an integer: 48000 Hz gives 20833. Lengths follow
    // the rate, so 9600 frames at 96000 Hz become 4800, and the manifest shows 4 more than that.
    // The third file keeps its 32000 Hz and its 3200 frames.
    const struct {
        const char* name;
        int channels;
        unsigned period;
        unsigned length;
    } want[] = {{"a", 2, 1000000000u / 48000, 4800 + 4},
                {"b", 1, 1000000000u / 44100, 4410 + 4},
                {"c", 1, 1000000000u / 32000, 3200 + 4}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(samples[i]["name"], want[i].name);
        EXPECT_EQ(samples[i]["bits"], 16);
        EXPECT_EQ(samples[i]["channels"], want[i].channels);
        EXPECT_EQ(samples[i]["period"], want[i].period);
        EXPECT_EQ(samples[i]["length"], want[i].length);
    }
    const Json result = Json::parse(run.out);
    EXPECT_EQ(result["sent"].size(), 3u);
}

} // namespace

namespace {

TEST_F(CliConvert, TuneAnalysesWhatWouldBeSent) {
    const std::string flac = Make("a440.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 1, 96000);
    auto run = Cli({"tune", "--json", flac});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out)["results"][0]["key"], 69);
    run = Cli({"tune", "--json", "--no-convert", flac});
    EXPECT_TRUE(Json::parse(run.out)["results"][0]["key"].is_null());
}

// What a conversion changed is said, with the option that avoids it.
TEST_F(CliConvert, ClippingIsSaidAndNormalizeLowersTheLevelInstead) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    sound.frames = Tones({{441.0, 1.5}}, 44100, 44100);
    std::string error;
    const std::string loud = files + "/loud.wav";
    ASSERT_TRUE(kestrova::test::WriteSound(loud, sound, error)) << error;
    auto run = Cli({"info", loud});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.err.find("samples lie above full scale and were clipped (--normalize lowers the level instead)"),
        std::string::npos)
        << run.err;
    run = Cli({"info", "--normalize", loud});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("its level was lowered by 3.5 dB"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("clipped"), std::string::npos) << run.err;

    // Six channels of a plain WAV file name no layout: refused for stereo, taken alike for average.
    const std::string six = Make("six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 6, 480);
    run = Cli({"info", "--json", "--mixdown", "stereo", six});
    Json out = Json::parse(run.out);
    EXPECT_TRUE(out["files"][0]["converted"].is_null());
    EXPECT_NE(out["files"][0]["not_converted"].get<std::string>().find("--mixdown average"),
              std::string::npos);
    run = Cli({"info", "--json", "--mixdown", "average", six});
    out = Json::parse(run.out);
    EXPECT_EQ(out["files"][0]["converted"]["to"], "16-bit 48 kHz mono") << run.err;
}

// Ctrl-C while a file is converted stops the conversion and leaves nothing in the cache.
TEST_F(CliConvert, CtrlCDuringAConversionLeavesNoTemporaryFile) {
    // One minute of 96 kHz stereo is 5,760,000 frames, about 35 MB, to keep the conversion busy
    // long enough for the signal to land in the middle of it.
    kestrova::test::WavLayout layout;
    layout.channels = 2;
    layout.sampleRate = 96000;
    layout.bitsPerSample = 24;
    const size_t frames = size_t(96000) * 60;
    // Two channels of three bytes make 6 bytes per frame.
    layout.data.resize(frames * 6);
    for (size_t i = 0; i < layout.data.size(); ++i)
        layout.data[i] = uint8_t((i * 2654435761u) >> 13);
    const std::string big = files + "/big.wav";
    kestrova::test::WriteFile(big, kestrova::test::BuildWav(layout));
    const std::string cache = home.File("cache") + "/Kestrova/converted";
    // Counts temporary files that already hold data, a sign that writing has begun. The error code
    // makes a cache folder that does not exist yet count as zero instead of throwing.
    auto temporaries = [&] {
        size_t n = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().find(".tmp-") != std::string::npos && it->file_size(ec) > 0)
                ++n;
        return n;
    };
    // The second command converts the same file, so it also relies on the first leaving no
    // finished copy: a cached one would be reused and no temporary file would appear.
    const std::vector<std::vector<std::string>> commands = {{"info", big},
                                                            {"send", big, "--emulate", "A3000"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        // Forked here rather than run through Cli, which returns after the program has ended; the
        // signal needs the pid of a running one.
        pid_t pid = fork();
        if (pid == 0) {
            dup2(open("/dev/null", O_RDONLY), 0);
            dup2(open("/dev/null", O_WRONLY), 1);
            dup2(open("/dev/null", O_WRONLY), 2);
            // Set after the fork, so the test process keeps its own environment.
            setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
            setenv("XDG_CACHE_HOME", home.File("cache").c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(KESTROVA_CLI_PATH)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KESTROVA_CLI_PATH, argv.data());
            // Reached when execv fails; _exit keeps the child from running on into the test
            // framework's cleanup.
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        bool converting = false;
        // Polls every half millisecond, for at least 10 s in all, and stops at the first temporary
        // file with data.
        for (int i = 0; i < 20000 && !converting; ++i) {
            converting = temporaries() > 0;
            if (!converting) usleep(500);
        }
        // Signalled and reaped before any assertion, since a failed ASSERT returns at once and
        // would leave the child running.
        kill(pid, SIGINT);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(converting) << "the conversion ended before it could be interrupted";
        // The program must catch the signal and exit by itself; death by the signal would fail
        // here. 130 is 128 plus SIGINT's number 2.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
        EXPECT_EQ(temporaries(), 0u);
        // Counts every entry, so a finished conversion or an empty temporary file, which
        // temporaries() passes over, fails too.
        size_t left = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec))
            ++left;
        EXPECT_EQ(left, 0u) << "a cancelled conversion keeps nothing";
    }
}

} // namespace
