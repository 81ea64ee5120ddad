#pragma once

#include <string>

#include "midi/SamplerIdentity.h"
#include "midilink/CMidiLink.h"

// The identity request on the link's device number and its reply. Only a reply naming a supported model
// identifies a sampler: nothing that changes the sampler goes out before one.
struct MidiIdentifyResult {
    bool answered = false; // an identity reply came
    MidiSamplerModel model = MidiSamplerModel::Unknown;
    IdentityReply reply;
    std::string message; // one sentence: what answered, or why nothing did
    bool Identified() const { return model != MidiSamplerModel::Unknown; }
};

MidiIdentifyResult IdentifyOverMidi(CMidiLink& link, int timeoutMs = 1000);
