#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One MIDI port as the platform (or the emulator) lists it: an input and an output of one device.
struct MidiPortInfo {
    std::string id;          // "hw:1,0", "emu:0:5", "winmm:2"; what --midi takes
    std::string name;        // the device's own name ("UM-ONE")
    std::string node;        // "/dev/snd/midiC1D0", or empty
    bool accessible = true;  // false: listed, but it cannot be opened (see accessError)
    std::string accessError; // e.g. "permission denied on /dev/snd/midiC1D0: add yourself to the group audio"
    bool emulated = false;
};

// An open port. Write sends whole messages; Read returns what has arrived.
class IMidiConnection {
  public:
    virtual ~IMidiConnection() = default;
    // false with a sentence in error when the bytes could not all go out.
    virtual bool Write(const uint8_t* data, size_t size, std::string& error) = 0;
    // Bytes that arrived within timeoutMs: at most max; 0 when none came; -1 with error when the port
    // failed.
    virtual int Read(uint8_t* buffer, size_t max, int timeoutMs, std::string& error) = 0;
    // true when every answer is there as soon as the message that asks for it is written (the emulated
    // port): an empty read means no answer will come, and no time is spent waiting or pacing.
    virtual bool AnswersAtOnce() const { return false; }
};

// The platform part: one implementation per platform, plus the emulated ports.
class IMidiPorts {
  public:
    virtual ~IMidiPorts() = default;
    virtual std::vector<MidiPortInfo> List() = 0;
    // Why the last List found nothing, in words a person can act on; empty when all is well.
    virtual std::string DiscoveryError() const { return {}; }
    // The port open for reading and writing; null with a sentence in error.
    virtual std::unique_ptr<IMidiConnection> Open(const MidiPortInfo& port, std::string& error) = 0;
};

// The port that text names: its id, its node, its name, or its position in the list (1, 2 ...).
// false with a sentence in error naming the ports there are.
bool FindMidiPort(const std::vector<MidiPortInfo>& ports, const std::string& text, MidiPortInfo& out,
                  std::string& error);
