#include "midilink/MidiSampler.h"

MidiSamplerFound OpenMidiSampler(IMidiPorts& ports, const std::string& port, uint8_t device,
                                 MidiSamplerModel expected, MidiSamplerLink& out, std::string& error,
                                 int timeoutMs) {
    out = MidiSamplerLink{};
    const auto list = ports.List();
    if (port.empty()) {
        error = "no MIDI port is chosen";
        return MidiSamplerFound::NoPort;
    }
    if (!FindMidiPort(list, port, out.info, error)) {
        if (list.empty() && !ports.DiscoveryError().empty()) error += " (" + ports.DiscoveryError() + ")";
        return MidiSamplerFound::NoPort;
    }
    out.connection = ports.Open(out.info, error);
    if (!out.connection) return MidiSamplerFound::CannotOpen;
    out.link = std::make_unique<CMidiLink>(*out.connection, device);
    out.identity = IdentifyOverMidi(*out.link, timeoutMs);
    if (!out.identity.Identified()) {
        error = "MIDI port " + out.info.id + ": " + out.identity.message + "; nothing was sent to change it";
        return MidiSamplerFound::NotASampler;
    }
    if (expected != MidiSamplerModel::Unknown && out.identity.model != expected) {
        error = "MIDI port " + out.info.id + ": a " + MidiModelName(out.identity.model) +
                " answers there now, not the " + MidiModelName(expected) +
                " found before; nothing was sent to change it (look for the sampler again)";
        return MidiSamplerFound::OtherModel;
    }
    return MidiSamplerFound::Identified;
}
