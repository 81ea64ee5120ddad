// The Linux raw MIDI backend, unmodified, against a MIDI interface that umockdev fakes: its sysfs entries
// and a /dev/snd node that replays a recorded dialogue with a sampler (what the host writes is checked
// byte for byte, the sampler's answers are read back).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "NoFileOverride.h"
#include "TempDir.h"
#include "UmockdevBus.h"
#include "midi/LinuxRawMidiPorts.h"
#include "midi/SampleParameters.h"
#include "midi/SamplerIdentity.h"
#include "midi/YamahaParameterMessages.h"
#include "midilink/CMidiLink.h"
#include "midilink/MidiIdentify.h"
#include "midilink/SampleRangeEdit.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Edit(const SampleParameter& p, int value) {
    return yamaha::EncodeObjectEdit(0, p.number, yamaha::ValueBytes(value, p.size));
}

class LinuxRawMidiTest : public ::testing::Test {
  protected:
    std::unique_ptr<UmockdevBus> bus;
    kestrova::test::TempDir dir;

    void SetUp() override {
        ASSERT_TRUE(UnderUmockdev()) << "run under umockdev-wrapper";
        bus = std::make_unique<UmockdevBus>();
        ASSERT_EQ(bus->AddRawMidi(1, "UM1"), "/dev/snd/midiC1D0");
    }
    void TearDown() override { bus.reset(); }

    void Replay(const UmockdevBus::MidiDialogue& dialogue) {
        ASSERT_TRUE(bus->ReplayMidi("/dev/snd/midiC1D0", dialogue, dir.File("midi.script")));
    }
};

TEST_F(LinuxRawMidiTest, ListsTheRawMidiNodeUnderItsCardsName) {
    LinuxRawMidiPorts ports("/sys", "/dev");
    const auto list = ports.List();
    ASSERT_EQ(list.size(), 1u) << ports.DiscoveryError();
    EXPECT_EQ(list[0].id, "hw:1,0");
    EXPECT_EQ(list[0].name, "UM1");
    EXPECT_EQ(list[0].node, "/dev/snd/midiC1D0");
    MidiPortInfo found;
    std::string error;
    EXPECT_TRUE(FindMidiPort(list, "/dev/snd/midiC1D0", found, error));
    EXPECT_TRUE(FindMidiPort(list, "UM1", found, error));
    EXPECT_FALSE(FindMidiPort(list, "hw:2,0", found, error));
    EXPECT_NE(error.find("hw:1,0 (UM1)"), std::string::npos) << error;
    // A root with no sound class: nothing, and why.
    LinuxRawMidiPorts none(dir.Path(), dir.Path());
    EXPECT_TRUE(none.List().empty());
    EXPECT_NE(none.DiscoveryError().find("no sound devices"), std::string::npos);
}

// Identification, then one sample's range set and read back, over the node; the sampler's answers come
// with real-time bytes and a reply of another device number mixed in, and arrive in pieces.
TEST_F(LinuxRawMidiTest, IdentifiesTheSamplerAndSetsARangeOverTheNode) {
    const SampleParameterLayout& l = *SampleLayout(MidiSamplerModel::A4000);
    const uint8_t revision[4] = {0, 1, 0, 0};
    std::string name;
    yamaha::ObjectName("PIANO C3", ' ', name);
    const Bytes nameValue(name.begin(), name.end());
    auto answer = [](const SampleParameter& p, int v) { return Edit(p, v); };
    Bytes identity = EncodeIdentityReply(0, MidiSamplerModel::A4000, false, revision);
    identity.insert(identity.begin() + 6, 0xF8); // a clock byte inside the SysEx
    Bytes stranger = yamaha::EncodeObjectEdit(3, l.keyLow.number, {0x10});
    Bytes lowAnswer = stranger;
    lowAnswer.push_back(0xFE);
    const Bytes low = answer(l.keyLow, 0);
    lowAnswer.insert(lowAnswer.end(), low.begin(), low.end());
    Replay({
        {EncodeIdentityRequest(0), identity},
        {yamaha::EncodeObjectSelect(0, name, yamaha::kTypeSample), {}},
        {yamaha::EncodeObjectRequest(0, {0, 2, 0, 0, 0, 0}),
         yamaha::EncodeObjectEdit(0, {0, 2, 0, 0, 0, 0}, nameValue)},
        {yamaha::EncodeObjectRequest(0, l.keyLow.number), lowAnswer},
        {yamaha::EncodeObjectRequest(0, l.keyHigh.number), answer(l.keyHigh, 10)},
        // Present range 0-10, new one 48-72 lies above it: high first.
        {Edit(l.keyHigh, 72), {}},
        {Edit(l.keyLow, 48), {}},
        {Edit(l.originalKey, 60), {}},
        {Edit(l.fineTune, -5), {}},
        {yamaha::EncodeObjectRequest(0, l.keyLow.number), answer(l.keyLow, 48)},
        {yamaha::EncodeObjectRequest(0, l.keyHigh.number), answer(l.keyHigh, 72)},
        {yamaha::EncodeObjectRequest(0, l.originalKey.number), answer(l.originalKey, 60)},
        {yamaha::EncodeObjectRequest(0, l.fineTune.number), answer(l.fineTune, -5)},
    });
    LinuxRawMidiPorts ports("/sys", "/dev");
    const auto list = ports.List();
    ASSERT_EQ(list.size(), 1u);
    std::string error;
    auto port = ports.Open(list[0], error);
    ASSERT_TRUE(port) << error;
    CMidiLink link(*port, 0);
    const MidiIdentifyResult id = IdentifyOverMidi(link, 2000);
    ASSERT_TRUE(id.Identified()) << id.message;
    EXPECT_EQ(id.model, MidiSamplerModel::A4000);
    RangeWanted w;
    w.name = "PIANO C3";
    w.number = 1;
    w.low = 48;
    w.high = 72;
    w.root = 60;
    w.fine = -5;
    CancelToken cancel;
    const RangeEditResult result = SetSampleRanges(link, MidiSamplerModel::A4000, {w}, cancel, 2000);
    ASSERT_EQ(result.samples.size(), 1u) << result.portError;
    EXPECT_EQ(result.samples[0].outcome, RangeOutcome::ReadBack) << result.samples[0].reason;
    EXPECT_EQ(result.samples[0].value[3], -5);
    bool sawStranger = false;
    for (const auto& note : result.notes)
        sawStranger = sawStranger || note.find("device number 3") != std::string::npos;
    EXPECT_TRUE(sawStranger);
}

TEST_F(LinuxRawMidiTest, ANodeThatCannotBeOpenedIsListedWithTheReason) {
    ASSERT_EQ(chmod(bus->NodeFile("/dev/snd/midiC1D0").c_str(), 0), 0);
    ScopedNoFileOverride asUser;
    ASSERT_TRUE(asUser.Ok());
    LinuxRawMidiPorts ports("/sys", "/dev");
    const auto list = ports.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].accessible);
    EXPECT_NE(list[0].accessError.find("group audio"), std::string::npos) << list[0].accessError;
}

} // namespace
