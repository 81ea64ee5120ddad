// kestrova-cli's MIDI commands on a raw MIDI node that umockdev fakes (the child inherits the preload; the
// node's dialogue is replayed by this process's testbed).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"
#include "UmockdevBus.h"
#include "midi/SamplerIdentity.h"
#include "midi/YamahaParameterMessages.h"

namespace {

class CliMidiOverRawMidiTest : public ::testing::Test {
  protected:
    std::unique_ptr<UmockdevBus> bus;
    kestrova::test::TempDir dir;

    void SetUp() override {
        ASSERT_TRUE(UnderUmockdev()) << "run under umockdev-wrapper";
        bus = std::make_unique<UmockdevBus>();
        ASSERT_EQ(bus->AddRawMidi(2, "MidiSport"), "/dev/snd/midiC2D0");
    }
    void TearDown() override { bus.reset(); }

    kestrova::test::ProgramRun Cli(const std::vector<std::string>& args) {
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", dir.Path()}}, {}});
    }
};

TEST_F(CliMidiOverRawMidiTest, PortsDoctorAndCheckReachTheNode) {
    auto ports = Cli({"midi", "ports", "--json"});
    ASSERT_EQ(ports.status, 0) << ports.err;
    const auto list = nlohmann::json::parse(ports.out)["ports"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], "hw:2,0");
    EXPECT_EQ(list[0]["name"], "MidiSport");
    EXPECT_EQ(list[0]["node"], "/dev/snd/midiC2D0");
    auto doctor = Cli({"doctor", "--json"});
    EXPECT_EQ(nlohmann::json::parse(doctor.out)["midi_ports"][0]["id"], "hw:2,0") << doctor.out;

    // The sampler answers who it is; the name request goes unanswered.
    const uint8_t revision[4] = {0, 2, 0, 0};
    ASSERT_TRUE(bus->ReplayMidi(
        "/dev/snd/midiC2D0",
        {{EncodeIdentityRequest(0), EncodeIdentityReply(0, MidiSamplerModel::A5000, false, revision)},
         {yamaha::EncodeObjectRequest(0, {0, 2, 0, 0, 0, 0}), {}}},
        dir.File("check.script")));
    auto check = Cli({"midi", "check", "MidiSport", "--json"});
    ASSERT_EQ(check.status, 0) << check.err;
    const auto c = nlohmann::json::parse(check.out);
    EXPECT_EQ(c["identity"]["model"], "A5000");
    EXPECT_EQ(c["identity"]["revision"], "00 02 00 00");
    EXPECT_EQ(c["reads"][0]["answer"], nullptr);
}

} // namespace
