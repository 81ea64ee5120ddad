// kestrova-cli's MIDI side against the emulated sampler's MIDI port: key ranges after a transfer (over a
// MIDI port and over SMDI's Transmit MIDI Message), SDS both ways, the port listing and the check.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

class CliMidiTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string files = home.File("files");
    std::string memory = home.File("memory");

    void SetUp() override {
        mkdir(files.c_str(), 0700);
        // A kit: four drums with their own roots, one with a fine tune, one looped.
        Wav("Kick.wav", 36, 0, false);
        Wav("Snare.wav", 38, 0x20000000, false);
        Wav("HatClosed.wav", 42, 0, true);
        Wav("Crash.wav", 49, 0, false);
    }

    CliResult Cli(const std::vector<std::string>& args) {
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    }

    void Wav(const std::string& name, uint32_t root, uint32_t fraction, bool looped) {
        kestrova::test::WavLayout layout;
        auto words = kestrova::test::Sine(220 + root, 22050, 1500);
        words[0] = -32768; // both ends of the range travel too
        words[1] = 32767;
        layout.sampleRate = 22050;
        layout.data = kestrova::test::Pcm16(words);
        layout.withSmpl = true;
        layout.unityNote = root;
        layout.pitchFraction = fraction;
        layout.loopCount = looped ? 1 : 0;
        layout.loopStart = 100;
        layout.loopEnd = 1400;
        kestrova::test::WriteFile(files + "/" + name, kestrova::test::BuildWav(layout));
    }

    std::vector<std::string> Kit() const {
        return {files + "/Kick.wav", files + "/Snare.wav", files + "/HatClosed.wav", files + "/Crash.wav"};
    }

    nlohmann::json Send(const std::string& emulate, std::vector<std::string> extra, int& status) {
        std::vector<std::string> args = {"send", "--emulate",  emulate, "--emulate-memory",
                                         memory, "--auto-map", "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const auto& f : Kit())
            args.push_back(f);
        const CliResult run = Cli(args);
        status = run.status;
        EXPECT_FALSE(run.out.empty()) << run.err;
        return run.out.empty() ? nlohmann::json() : nlohmann::json::parse(run.out);
    }

    nlohmann::json Held() { return nlohmann::json::parse(FileText(memory + "/manifest.json")); }
};

// Auto Map gives each root the keys nearest to it (a key halfway goes up): the sampler must hold these
// and the report must have read them back.
TEST_F(CliMidiTest, AnAutoMappedKitReachesTheSamplerOverMidiOrScsiAndIsReadBack) {
    const int low[] = {0, 37, 40, 46}, high[] = {36, 39, 45, 127}, root[] = {36, 38, 42, 49};
    struct Case {
        const char* emulate;
        std::vector<std::string> extra;
        const char* transport;
    };
    const Case cases[] = {
        {"A4000", {"--set-ranges", "--midi", "emu:0:5"}, "midi"},
        {"A5000", {"--set-ranges", "--midi", "1"}, "midi"},
        {"A4000+smdimidi", {"--set-ranges"}, "smdi"},
        {"A5000+smdimidi+namepad=zero+replyselect", {"--set-ranges", "--midi", "1"}, "smdi"},
        // A sampler that names what it receives by number: the name read back over SCSI selects it.
        {"A4000+names=numbered", {"--set-ranges", "--midi", "1"}, "midi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emulate);
        std::filesystem::remove_all(memory);
        int status = -1;
        const auto doc = Send(c.emulate, c.extra, status);
        EXPECT_EQ(status, 0) << doc.dump(2);
        EXPECT_EQ(doc["outcome"], "completed");
        const auto& ranges = doc["ranges"];
        EXPECT_EQ(ranges["schema"], 2);
        EXPECT_EQ(ranges["outcome"], "completed");
        EXPECT_EQ(ranges["transport"], c.transport);
        ASSERT_EQ(ranges["samples"].size(), 4u);
        const auto held = Held()["samples"];
        ASSERT_EQ(held.size(), 4u);
        // The snare's fine tune (12.5 cents in its smpl chunk) travels as the sampler's steps.
        EXPECT_NE(ranges["samples"][1]["wanted"]["fine"], 0);
        for (size_t i = 0; i < 4; ++i) {
            const auto& r = ranges["samples"][i];
            EXPECT_EQ(r["outcome"], "read-back");
            EXPECT_EQ(r["text"], "ranges set and read back");
            EXPECT_EQ(r["read_back"]["low"], low[i]);
            EXPECT_EQ(r["read_back"]["high"], high[i]);
            EXPECT_EQ(r["read_back"]["root"], root[i]);
            EXPECT_EQ(r["read_back"]["fine"], r["wanted"]["fine"]);
            EXPECT_EQ(held[i]["key_low"], low[i]) << held[i]["name"];
            EXPECT_EQ(held[i]["key_high"], high[i]);
            EXPECT_EQ(held[i]["pitch"], root[i]);
        }
    }
}

TEST_F(CliMidiTest, WhereRangesCannotBeSetNothingIsChangedAndTheStatusSaysSo) {
    struct Case {
        const char* emulate;
        std::vector<std::string> extra;
        const char* sampleOutcome; // "" when no sample is reported
        const char* message;       // part of ranges.message
    };
    const Case cases[] = {
        {"A3000", {"--set-ranges", "--midi", "1"}, "not-documented", "not documented"},
        {"A4000", {"--set-ranges"}, "", "give its MIDI port with --midi"},
        {"A4000+midi-unplugged", {"--set-ranges", "--midi", "1"}, "", "no identity reply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emulate);
        std::filesystem::remove_all(memory);
        int status = -1;
        const auto doc = Send(c.emulate, c.extra, status);
        EXPECT_EQ(status, 1);
        // The samples themselves arrived, the key ranges not: part of it was done.
        EXPECT_EQ(doc["outcome"], "partial");
        EXPECT_EQ(doc["ranges"]["outcome"], "failed");
        EXPECT_NE(doc["ranges"]["message"].get<std::string>().find(c.message), std::string::npos)
            << doc["ranges"].dump(2);
        if (*c.sampleOutcome != 0) {
            ASSERT_EQ(doc["ranges"]["samples"].size(), 4u);
            for (const auto& r : doc["ranges"]["samples"])
                EXPECT_EQ(r["outcome"], c.sampleOutcome);
        }
        const auto held = Held();
        for (const auto& s : held["samples"]) {
            EXPECT_EQ(s["key_low"], -1);
            EXPECT_EQ(s["key_high"], 128);
        }
    }
}

TEST_F(CliMidiTest, NamesThatAreNotUniqueAreRefusedForTheRangeStep) {
    // A second folder's Kick: two entries named "Kick".
    const std::string other = home.File("other");
    mkdir(other.c_str(), 0700);
    std::filesystem::copy_file(files + "/Kick.wav", other + "/Kick.wav");
    const CliResult run = Cli({"send", "--emulate", "A4000", "--set-ranges", "--midi", "1", "--json",
                               files + "/Kick.wav", files + "/Snare.wav", other + "/Kick.wav"});
    EXPECT_EQ(run.status, 1);
    const auto doc = nlohmann::json::parse(run.out);
    const auto& samples = doc["ranges"]["samples"];
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0]["outcome"], "refused");
    EXPECT_NE(samples[0]["reason"].get<std::string>().find("not unique"), std::string::npos);
    EXPECT_EQ(samples[1]["outcome"], "read-back");
    EXPECT_EQ(samples[2]["outcome"], "refused");
}

TEST_F(CliMidiTest, SdsCarriesTheKitThereAndBackBitForBitWithItsLoop) {
    for (const char* emulate : {"A4000", "A5000+sds-openloop"}) {
        SCOPED_TRACE(emulate);
        std::filesystem::remove_all(memory);
        const std::string out = home.File(std::string("back-") + emulate);
        mkdir(out.c_str(), 0700);
        CliResult sent = Cli({"send", "--emulate", emulate, "--emulate-memory", memory, "--midi", "emu:0:5",
                              "--start-at", "10", "--json", files + "/Kick.wav", files + "/HatClosed.wav"});
        ASSERT_EQ(sent.status, 0) << sent.err;
        const auto doc = nlohmann::json::parse(sent.out);
        EXPECT_EQ(doc["transport"], "sds");
        ASSERT_EQ(doc["sent"].size(), 2u);
        EXPECT_EQ(doc["sent"][0]["number"], 10);
        EXPECT_EQ(doc["sent"][0]["handshake"], std::string(emulate) == "A4000");
        EXPECT_GT(doc["estimated_seconds"].get<int>(), 0);
        const auto held = Held()["samples"];
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[0]["name"], "MIDI 00009");
        EXPECT_EQ(held[1]["loop_control"], 0);
        EXPECT_EQ(held[1]["loop_start"], 100);
        EXPECT_EQ(held[1]["loop_end"], 1400);

        CliResult back = Cli({"receive", "--emulate", emulate, "--emulate-memory", memory, "--midi", "1",
                              "10", "11", "-o", out, "--json"});
        ASSERT_EQ(back.status, 0) << back.err;
        const auto got = nlohmann::json::parse(back.out);
        ASSERT_EQ(got["received"].size(), 2u);
        EXPECT_EQ(got["received"][1]["loop"]["start"], 100);
        EXPECT_EQ(got["received"][1]["loop"]["end"], 1400);
        EXPECT_EQ(got["received"][0]["rate"], 22050);
        // The audio of each file, byte for byte: the data chunk follows the 44-byte head in both.
        for (const auto& [source, received] :
             {std::pair{"Kick.wav", "010.wav"}, std::pair{"HatClosed.wav", "011.wav"}}) {
            const std::string a = FileText(files + "/" + source), b = FileText(out + "/" + received);
            ASSERT_GE(b.size(), 44u + 3000u);
            EXPECT_EQ(a.substr(44, 3000), b.substr(44, 3000)) << source;
        }
    }
}

// A stereo entry anywhere in the list refuses the SDS batch before the first sample goes.
TEST_F(CliMidiTest, AnEntrySdsCannotCarryRefusesTheBatchBeforeAnythingGoes) {
    kestrova::test::WavLayout stereo;
    stereo.channels = 2;
    stereo.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 1000, 2));
    kestrova::test::WriteFile(files + "/Pad.wav", kestrova::test::BuildWav(stereo));
    const CliResult sent = Cli({"send", "--emulate", "A4000", "--emulate-memory", memory, "--midi", "emu:0:5",
                                "--json", files + "/Kick.wav", files + "/Pad.wav"});
    EXPECT_EQ(sent.status, 1) << sent.err;
    const auto doc = nlohmann::json::parse(sent.out);
    EXPECT_EQ(doc["outcome"], "failed");
    EXPECT_EQ(doc["error"], "not-done");
    EXPECT_NE(doc["message"].get<std::string>().find("Pad.wav: SDS carries one channel"), std::string::npos)
        << doc["message"];
    EXPECT_EQ(doc["remaining"].size(), 2u);
    const bool held = std::filesystem::exists(memory + "/manifest.json");
    EXPECT_TRUE(!held || Held()["samples"].empty());
}

TEST_F(CliMidiTest, PortsAndCheckSayWhatTheyFound) {
    CliResult ports = Cli({"midi", "ports", "--emulate", "0:5=A4000,1:2=A3000", "--json"});
    ASSERT_EQ(ports.status, 0) << ports.err;
    const auto list = nlohmann::json::parse(ports.out);
    EXPECT_EQ(list["schema"], 2);
    EXPECT_EQ(list["outcome"], "completed");
    ASSERT_EQ(list["ports"].size(), 2u);
    EXPECT_EQ(list["ports"][0]["id"], "emu:0:5");
    EXPECT_EQ(list["ports"][1]["name"], "Emulated A3000 MIDI");

    const std::string fake = home.File("sys");
    CliResult none = Cli({"midi", "ports", "--sys-root", fake, "--dev-root", fake});
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find("No MIDI port"), std::string::npos) << none.out;

    int status = -1;
    Send("A4000", {}, status);
    ASSERT_EQ(status, 0);
    CliResult check = Cli({"midi", "check", "emu:0:5", "--emulate", "A4000", "--emulate-memory", memory,
                           "--sample", "Snare", "--json"});
    ASSERT_EQ(check.status, 0) << check.err;
    const auto c = nlohmann::json::parse(check.out);
    EXPECT_EQ(c["outcome"], "completed");
    EXPECT_EQ(c["identity"]["model"], "A4000");
    EXPECT_EQ(c["identity"]["family_number"], "5A 03");
    ASSERT_EQ(c["reads"].size(), 3u);
    // The name comes back as a parameter change of 0 2 0 0 0 0 in nibbles: "Snare" padded with spaces.
    EXPECT_EQ(c["reads"][0]["answer"].get<std::string>().substr(0, 32), "F0 43 10 58 01 00 02 00 00 00 00");
    EXPECT_NE(c["reads"][1]["answer"], nullptr);

    CliResult wrong = Cli({"midi", "check", "9", "--emulate", "A4000", "--json"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(nlohmann::json::parse(wrong.out)["outcome"], "failed");
    CliResult deaf = Cli({"midi", "check", "1", "--emulate", "A4000+midi-device=5"});
    EXPECT_EQ(deaf.status, 1);
    EXPECT_NE(deaf.err.find("no identity reply"), std::string::npos) << deaf.err;
}

} // namespace
