#pragma once

#include <string>

class ISettingsStore;

// The MIDI port the desktop program uses for the sampler (key ranges after a transfer), and the sampler's
// MIDI device number as its SysEx carries it. An empty port: none chosen.
inline constexpr const char* kMidiPortKey = "MidiPort";
inline constexpr const char* kMidiDeviceKey = "MidiDevice";
inline constexpr int kMidiDeviceMax = 15;
// Port ids are short ("hw:1,0", "emu:0:5", "winmm:2,3"); anything longer is no id of ours.
inline constexpr size_t kMidiPortIdMax = 64;

struct MidiPortChoice {
    std::string port;
    int device = 0; // 0 to 15 (panel setting 1 is taken as 0)
    bool operator==(const MidiPortChoice&) const = default;
};

// The stored choice; a port id with control characters or longer than kMidiPortIdMax gives none, a device
// outside 0 to 15 gives 0.
MidiPortChoice ReadMidiPortChoice(const ISettingsStore& settings);
void WriteMidiPortChoice(ISettingsStore& settings, const MidiPortChoice& choice);
