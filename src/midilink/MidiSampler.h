#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "midi/IMidiPorts.h"
#include "midilink/CMidiLink.h"
#include "midilink/MidiIdentify.h"

// A sampler chosen on a MIDI port: the port and device number it answered on, and its model. Only an
// identity reply naming a supported model makes one; a new SCSI search or another port forgets it.
struct MidiSamplerChoice {
    std::string port; // the port's id
    uint8_t device = 0;
    MidiSamplerModel model = MidiSamplerModel::Unknown;
};

// The port open and the sampler on it asked who it is.
struct MidiSamplerLink {
    MidiPortInfo info;
    std::unique_ptr<IMidiConnection> connection;
    std::unique_ptr<CMidiLink> link;
    MidiIdentifyResult identity;
};

enum class MidiSamplerFound {
    Identified, // a supported model answered: messages that change it may go to it now
    NoPort,     // no such port, or no port can be listed
    CannotOpen,
    NotASampler, // nothing answered, or what answered is no A3000, A4000 or A5000
    OtherModel,  // another model than the one expected answered
};

// Opens the port and sends the identity request (nothing else). expected Unknown: any supported model;
// else only that one counts (the check before each operation). error: one sentence when not Identified.
MidiSamplerFound OpenMidiSampler(IMidiPorts& ports, const std::string& port, uint8_t device,
                                 MidiSamplerModel expected, MidiSamplerLink& out, std::string& error,
                                 int timeoutMs = 1000);
