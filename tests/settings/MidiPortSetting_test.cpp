// The MIDI port choice as the settings keep it: what is written comes back, hostile values give none.
#include <gtest/gtest.h>

#include "settings/CMemorySettingsStore.h"
#include "settings/MidiPortSetting.h"

namespace {

TEST(MidiPortSettingTest, WrittenChoicesComeBack) {
    CMemorySettingsStore store;
    EXPECT_EQ(ReadMidiPortChoice(store), MidiPortChoice{});
    for (const MidiPortChoice& c : {MidiPortChoice{"hw:1,0", 0}, MidiPortChoice{"winmm:2,3", 15},
                                    MidiPortChoice{"emu:0:5", 7}, MidiPortChoice{"", 0}}) {
        WriteMidiPortChoice(store, c);
        EXPECT_EQ(ReadMidiPortChoice(store), c) << c.port;
    }
}

TEST(MidiPortSettingTest, HostileStoredValuesGiveNoPortOrDeviceZero) {
    struct Case {
        std::string port, device;
        MidiPortChoice expected;
    };
    const Case cases[] = {
        {"hw:1,0", "15", {"hw:1,0", 15}},
        {"hw:1,0", "16", {"hw:1,0", 0}},
        {"hw:1,0", "-1", {"hw:1,0", 0}},
        {"hw:1,0", "3x", {"hw:1,0", 0}},
        {"hw:1,0", "99999999999999999999", {"hw:1,0", 0}},
        {std::string("hw:1\n0"), "1", {"", 1}},
        {std::string("hw:1\x7f"), "1", {"", 1}},
        {std::string(kMidiPortIdMax, 'x'), "2", {std::string(kMidiPortIdMax, 'x'), 2}},
        {std::string(kMidiPortIdMax + 1, 'x'), "2", {"", 2}},
    };
    for (const Case& c : cases) {
        CMemorySettingsStore store;
        store.WriteValue(kSettingsSection, kMidiPortKey, c.port);
        store.WriteValue(kSettingsSection, kMidiDeviceKey, c.device);
        EXPECT_EQ(ReadMidiPortChoice(store), c.expected) << c.port << " / " << c.device;
    }
}

} // namespace
