#include "cli/CliMidi.h"

#include <CLI/CLI.hpp>

#include "emulator/CEmulatedMidiPorts.h"
#include "midi/PlatformMidiPorts.h"

CLI::Option* AddMidiOptions(CLI::App* command, CliMidiOptions& options, const std::string& help) {
    CLI::Option* midi = command->add_option("--midi", options.port, help);
    command
        ->add_option("--midi-device", options.device,
                     "The sampler's MIDI device number as its SysEx carries it, 0 to 15 (default 0, panel "
                     "setting 1)")
        ->check(CLI::Range(0, 15))
        ->needs(midi);
    return midi;
}

std::unique_ptr<IMidiPorts> CliMidiPorts(const std::shared_ptr<CEmulatedBus>& emulated,
                                         const std::string& sysRoot, const std::string& devRoot) {
    if (emulated) return std::make_unique<CEmulatedMidiPorts>(emulated);
    return CreatePlatformMidiPorts(sysRoot, devRoot);
}

bool OpenMidiLink(const std::shared_ptr<CEmulatedBus>& emulated, const CliMidiOptions& options,
                  CliMidiLink& out, std::string& error, bool requireSampler) {
    out = CliMidiLink{};
    out.ports = CliMidiPorts(emulated);
    const auto list = out.ports->List();
    if (!FindMidiPort(list, options.port, out.info, error)) {
        if (list.empty() && !out.ports->DiscoveryError().empty())
            error += " (" + out.ports->DiscoveryError() + ")";
        if (list.empty() && !emulated) error += "; to try it without a sampler, add --emulate A4000";
        return false;
    }
    out.connection = out.ports->Open(out.info, error);
    if (!out.connection) return false;
    out.link = std::make_unique<CMidiLink>(*out.connection, uint8_t(options.device));
    out.identity = IdentifyOverMidi(*out.link);
    if (!requireSampler) return true;
    if (!out.identity.Identified()) {
        error = "MIDI port " + out.info.id + ": " + out.identity.message + "; nothing was sent to change it";
        return false;
    }
    return true;
}
