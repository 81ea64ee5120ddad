#pragma once

#include <memory>
#include <string>

#include "cli/CliForward.h"
#include "midi/IMidiPorts.h"
#include "midilink/CMidiLink.h"
#include "midilink/MidiIdentify.h"

class CEmulatedBus;

// --midi PORT and --midi-device N.
struct CliMidiOptions {
    std::string port;
    int device = 0; // the n of the sampler's SysEx: its MIDI device number (which panel value gives which
                    // n is not documented; panel 1 is taken as 0)
};

// Adds --midi (with its help text) and --midi-device; returns --midi.
CLI::Option* AddMidiOptions(CLI::App* command, CliMidiOptions& options, const std::string& help);

// The ports a command sees: with an emulated bus one per emulated sampler, joined to it; else this
// platform's (raw MIDI nodes found from sysfs under sysRoot on Linux, WinMM on Windows).
std::unique_ptr<IMidiPorts> CliMidiPorts(const std::shared_ptr<CEmulatedBus>& emulated,
                                         const std::string& sysRoot = "/sys",
                                         const std::string& devRoot = "/dev");

// An open port and a sampler identified on it by its identity reply: nothing that changes a sampler goes
// to a port before this.
struct CliMidiLink {
    std::unique_ptr<IMidiPorts> ports;
    MidiPortInfo info;
    std::unique_ptr<IMidiConnection> connection;
    std::unique_ptr<CMidiLink> link;
    MidiIdentifyResult identity;
};

// false with a sentence: no such port, it cannot be opened, nothing answered, or what answered is no
// A3000, A4000 or A5000. requireSampler false: the port is opened and asked, whatever answers.
bool OpenMidiLink(const std::shared_ptr<CEmulatedBus>& emulated, const CliMidiOptions& options,
                  CliMidiLink& out, std::string& error, bool requireSampler = true);
