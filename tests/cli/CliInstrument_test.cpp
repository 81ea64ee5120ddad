// Instruments on the command line: info, send and save with .sfz and .sf2 files, receive --sfz.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FileText.h"
#include "RunProgram.h"
#include "Sf2Writer.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using kestrova::test::FileText;

using CliResult = kestrova::test::ProgramRun;

// The data chunk of a WAV file with a 16-byte fmt chunk first, as words.
std::vector<int16_t> Words(const std::string& path) {
    const std::string b = FileText(path);
    std::vector<int16_t> out;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = uint8_t(b[at + 4]) | (uint8_t(b[at + 5]) << 8) | (uint8_t(b[at + 6]) << 16) |
                              (uint32_t(uint8_t(b[at + 7])) << 24);
        if (b.compare(at, 4, "data") == 0) {
            for (size_t i = 0; i + 1 < size && at + 8 + i + 1 < b.size(); i += 2)
                out.push_back(int16_t(uint16_t(uint8_t(b[at + 8 + i]) | (uint8_t(b[at + 9 + i]) << 8))));
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// Each test has a home folder of its own, and the program gets its config and cache folders from
// there, so the settings of whoever runs the tests do not count. home must stay declared before
// files and dump, since their initialisers call it.
class CliInstrumentTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string files = home.File("files");
    std::string dump = home.File("dump");

    void SetUp() override { mkdir(files.c_str(), 0700); }

    CliResult Cli(const std::vector<std::string>& args) {
        return kestrova::test::RunProgram(
            KESTROVA_CLI_PATH, args,
            {{{"XDG_CONFIG_HOME", home.Path()}, {"XDG_CACHE_HOME", home.File("cache")}}, {}});
    }
    // The tone is 440 Hz whatever unity says, so the note in the smpl chunk and the pitch heard
    // can differ. The tune test depends on that.
    void Wav(const std::string& name, uint32_t frames, uint32_t unity = 60) {
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, frames));
        layout.withSmpl = true;
        layout.unityNote = unity;
        kestrova::test::WriteFile(files + "/" + name, kestrova::test::BuildWav(layout));
    }
    // Within 2000 frames each value occurs once, so data that is shifted or cut does not match by
    // chance. Ramp(500, 7) runs from 7 to 506.
    std::vector<int16_t> Ramp(uint32_t frames, int16_t from) {
        std::vector<int16_t> out(frames);
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = int16_t(from + int16_t(i % 2000));
        return out;
    }
    // Preset 0:33 leads to the instrument with both zones, which meet between keys 40 and 41;
    // preset 128:0 leads to the one with the high zone alone. These are the 2 and 1 zones that the
    // listing must count.
    std::string Bank() {
        kestrova::test::Sf2Bank bank;
        bank.samples = {{"Bass A1", Ramp(900, 0), 0, 22050, 33, 10, 100, 800, 1, 0, 0},
                        {"Bass A2", Ramp(500, 7), 0, 22050, 45, 0, 0, 0, 1, 0, 0}};
        kestrova::test::Sf2Zone low, high;
        low.sample = 0;
        low.highKey = 40;
        low.sampleModes = 1;
        high.sample = 1;
        high.lowKey = 41;
        // The tuning sits on the zone here but on the sample for Bass A1, so the -30.00 and +10.00
        // that info must show come from two different places.
        high.fine = -30;
        bank.instruments = {{"Bass", {low, high}}, {"Single", {high}}};
        bank.presets = {{"Finger Bass", 0, 33, {0}}, {"Other", 128, 0, {1}}};
        std::string path = files + "/bank.sf2";
        kestrova::test::WriteSf2(path, bank);
        return path;
    }
};

TEST_F(CliInstrumentTest, InfoListsTheBanksPresetsAndReadsOneOfThem) {
    const std::string bank = Bank();
    CliResult listed = Cli({"info", bank});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("bank.sf2: 2 preset(s); take one with --preset"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("    0:33     2 zone(s)  Finger Bass\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("  128:0      1 zone(s)  Other\n"), std::string::npos) << listed.out;

    CliResult json = Cli({"info", "--json", bank});
    ASSERT_EQ(json.status, 0) << json.err;
    auto j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["files"][0]["presets"].size(), 2u);
    EXPECT_EQ(j["files"][0]["presets"][1]["bank"], 128);

    CliResult rows = Cli({"info", "--json", "--preset", "Finger Bass", bank});
    ASSERT_EQ(rows.status, 0) << rows.err;
    j = nlohmann::json::parse(rows.out);
    ASSERT_EQ(j["rows"].size(), 2u);
    EXPECT_EQ(j["rows"][0]["Name"], "Bass A1");
    EXPECT_EQ(j["rows"][0]["Ro"], "33");
    EXPECT_EQ(j["rows"][0]["Fine"], "+10.00");
    EXPECT_EQ(j["rows"][0]["Hi"], "40");
    EXPECT_EQ(j["rows"][1]["Fine"], "-30.00");
    EXPECT_EQ(j["rows"][1]["Lo"], "41");

    // 9:9 is well formed but matches neither preset, so the run fails with 1 and not with the 2 of
    // a usage error.
    CliResult none = Cli({"info", "--preset", "9:9", bank});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("bank.sf2: no preset \"9:9\" in the bank"), std::string::npos) << none.err;
}

// A damaged bank: every line on standard error is ours and names the bank; -q leaves the notes out.
TEST_F(CliInstrumentTest, ADamagedBankSaysOnlyWhatWeWrite) {
    std::string bytes = FileText(Bank());
    bytes[4] = bytes[5] = bytes[6] = bytes[7] = char(0xF0); // a RIFF size far past the end of the file
    const std::string damaged = files + "/damaged.sf2";
    std::ofstream(damaged, std::ios::binary) << bytes;
    for (bool quiet : {false, true}) {
        std::vector<std::string> args = {"info", "--preset", "0:33", damaged};
        if (quiet) args.insert(args.begin(), "-q");
        CliResult run = Cli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        std::istringstream lines(run.err);
        size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_EQ(line.rfind("damaged.sf2: ", 0), 0u) << line;
        EXPECT_EQ(count == 0, quiet) << run.err;
        if (!quiet) {
            EXPECT_NE(run.err.find("the bank's header counts 4042322168 bytes"), std::string::npos)
                << run.err;
        }
    }
}

TEST_F(CliInstrumentTest, APresetSentToTheSamplerArrivesWithItsPitchLoopAndData) {
    const std::string bank = Bank();
    CliResult run = Cli({"send", bank, "--preset", "0:33", "--emulate", "0:5=A3000", "--emulate-dump", dump,
                         "--poll-delay", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto m = nlohmann::json::parse(FileText(dump + "/manifest.json"))["samples"];
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]["name"], "Bass A1");
    EXPECT_EQ(m[0]["pitch"], 33);
    EXPECT_EQ(m[0]["loop_start"], 100);
    EXPECT_EQ(m[0]["loop_end"], 799); // the loop's last frame
    EXPECT_EQ(m[0]["period"], 1000000000 / 22050);
    EXPECT_EQ(m[1]["name"], "Bass A2");
    EXPECT_EQ(m[1]["pitch"], 45);
    std::vector<int16_t> first = Words(dump + "/" + m[0]["file"].get<std::string>());
    first.resize(900); // the zero tail follows
    EXPECT_EQ(first, Ramp(900, 0));
}

TEST_F(CliInstrumentTest, SaveWritesTheListAsSendWouldPrepareItAndItOpensTheSame) {
    Wav("kick.wav", 800, 36);
    Wav("snare.wav", 600, 38);
    Wav("hat.wav", 400, 42);
    const std::string kit = home.File("kit.sfz");
    CliResult saved =
        Cli({"save", "-o", kit, "--auto-map", files + "/snare.wav", files + "/hat.wav", files + "/kick.wav"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("Saved 3 sample(s) as " + kit), std::string::npos) << saved.out;
    const std::string text = FileText(kit);
    EXPECT_NE(
        text.find(
            "sample=files/kick.wav\nregion_label=kick\npitch_keycenter=36\ntune=0\nlokey=0\nhikey=36\n"),
        std::string::npos)
        << text;
    CliResult opened = Cli({"info", "--json", kit});
    ASSERT_EQ(opened.status, 0) << opened.err;
    auto rows = nlohmann::json::parse(opened.out)["rows"];
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"kick", "snare", "hat"};
    const char* lo[] = {"0", "37", "40"};
    const char* hi[] = {"36", "39", "127"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]["Name"], names[i]);
        EXPECT_EQ(rows[i]["Lo"], lo[i]);
        EXPECT_EQ(rows[i]["Hi"], hi[i]);
    }

    CliResult wrong = Cli({"save", "-o", home.File("kit.txt"), files + "/kick.wav"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("give a name ending in .sfz"), std::string::npos) << wrong.err;
    CliResult empty = Cli({"save", "-o", home.File("none.sfz"), files + "/missing.wav"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("no sample to save"), std::string::npos) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(home.File("none.sfz")));
}

TEST_F(CliInstrumentTest, ReceiveWritesAnInstrumentOfTheBackup) {
    Wav("low.wav", 700, 48);
    Wav("high.wav", 500, 72);
    Wav("other.wav", 600, 48);
    const std::string memory = home.File("memory");
    const std::string backup = home.File("backup");
    mkdir(backup.c_str(), 0700);
    auto withSampler = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--emulate", "0:5=A3000+samples=16", "--emulate-memory", memory});
        return Cli(args);
    };
    ASSERT_EQ(withSampler({"send", files + "/high.wav", files + "/low.wav", files + "/other.wav"}).status, 0);
    CliResult got = withSampler({"receive", "all", "-o", backup, "--sfz"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_NE(got.out.find("Note: 2 samples share their root key with another; they share its keys and split "
                           "the velocities"),
              std::string::npos)
        << got.out;
    const std::string text = FileText(backup + "/backup.sfz");
    EXPECT_NE(
        text.find("// Received from the sampler, in its order. Its key ranges cannot be read over SMDI"),
        std::string::npos)
        << text;
    // In the sampler's order, each key going to the nearest of the distinct roots; the two samples on root
    // 48 split its velocities.
    const size_t high = text.find(
        "sample=001 high.wav\nregion_label=high\npitch_keycenter=72\ntune=0\nlokey=60\nhikey=127\nloop");
    const size_t low = text.find(
        "sample=002 "
        "low.wav\nregion_label=low\npitch_keycenter=48\ntune=0\nlokey=0\nhikey=59\nlovel=0\nhivel=63\n");
    const size_t other =
        text.find("sample=003 other.wav\nregion_label=other\npitch_keycenter=48\ntune=0\nlokey=0\n"
                  "hikey=59\nlovel=64\nhivel=127\n");
    EXPECT_NE(low, std::string::npos) << text;
    EXPECT_NE(high, std::string::npos) << text;
    EXPECT_NE(other, std::string::npos) << text;
    EXPECT_LT(high, low);
    EXPECT_LT(low, other);
    CliResult opened = Cli({"info", "--json", "--sfz-layer", "1", backup + "/backup.sfz"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(nlohmann::json::parse(opened.out)["rows"].size(), 2u);

    // An instrument that is there already stays unless --force says otherwise.
    const std::string again = home.File("again");
    mkdir(again.c_str(), 0700);
    std::ofstream(again + "/again.sfz") << "mine";
    CliResult kept = withSampler({"receive", "1", "-o", again, "--sfz", "--json"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find("exists already; give --force to replace it"), std::string::npos) << kept.err;
    EXPECT_EQ(FileText(again + "/again.sfz"), "mine");
    EXPECT_EQ(nlohmann::json::parse(kept.out)["instrument"], nullptr);
    CliResult replaced = withSampler({"receive", "1", "-o", again, "--sfz", "--force", "--json"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(nlohmann::json::parse(replaced.out)["instrument"], again + "/again.sfz");
}

TEST_F(CliInstrumentTest, TuneAnalysesEachRegionOfAnInstrument) {
    Wav("a440.wav", 16384, 60);
    std::ofstream(files + "/one.sfz") << "<region> sample=a440.wav key=60 region_label=Tone\n";
    CliResult run = Cli({"tune", "--json", files + "/one.sfz"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto results = nlohmann::json::parse(run.out)["results"];
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["key"], 69);
    EXPECT_EQ(results[0]["region"], "Tone");
    EXPECT_EQ(results[0]["path"], files + "/a440.wav");
}

} // namespace
