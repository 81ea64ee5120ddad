#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "cli/CliMidi.h"
#include "cli/CliMidiJson.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/CliUsage.h"
#include "emulator/CEmulatedBus.h"
#include "emulator/EmulatorDescription.h"
#include "midi/SampleParameters.h"
#include "midi/YamahaParameterMessages.h"
#include "midilink/MidiParameterRead.h"

namespace {

struct PortsOptions {
    CliBusOptions bus;
    bool json = false;
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
};

struct CheckOptions {
    CliSessionOptions session;
    CliMidiOptions midi;
    std::string sample;
    bool json = false;
};

int RunPorts(const PortsOptions& options) {
    std::shared_ptr<CEmulatedBus> emulated;
    std::string error;
    if (!options.bus.emulate.empty()) {
        emulated = std::dynamic_pointer_cast<CEmulatedBus>(OpenBus(options.bus, error));
        if (!emulated) return CliUsageError("midi ports", error, options.json);
    }
    auto ports = CliMidiPorts(emulated, options.sysRoot, options.devRoot);
    const auto list = ports->List();
    if (options.json) {
        CliDocument document("midi ports");
        document["ports"] = MidiPortsJson(list);
        // No port is no failure: the list is what there is.
        if (list.empty()) document["message"] = ports->DiscoveryError();
        document.Print();
        return 0;
    }
    if (list.empty()) std::cout << "No MIDI port: " << PrintableText(ports->DiscoveryError()) << "\n";
    int index = 0;
    for (const auto& p : list) {
        std::cout << ++index << "  " << PrintableText(p.id) << "  " << PrintableText(p.name);
        if (!p.node.empty()) std::cout << "  " << PrintableText(p.node);
        if (!p.accessible) std::cout << "  (cannot be opened: " << PrintableText(p.accessError) << ")";
        std::cout << "\n";
    }
    return 0;
}

int RunCheck(const CheckOptions& options) {
    CliDocument json("midi check");
    auto fail = [&](const CliResult& result) {
        std::cerr << "kestrova-cli midi check: " << PrintableText(result.message) << "\n";
        json.SetResult(result);
        if (options.json) json.Print();
        return result.ExitStatus();
    };
    std::string name16;
    if (!options.sample.empty() && !yamaha::ObjectName(options.sample, ' ', name16))
        return CliUsageError("midi check",
                             "--sample \"" + options.sample +
                                 "\": a sample name is at most 16 printable characters, no backslash",
                             options.json);
    CliSession session(options.session);
    std::string error;
    if (!session.Open(error)) return fail(session.Failure(error));
    CliMidiLink midi;
    if (!OpenMidiLink(session.EmulatedBus(), options.midi, midi, error, false))
        return fail(CliFailure(CliOutcome::Failed, "no-answer", error, "check-setup"));
    json["port"] = MidiPortJson(midi.info);
    json["identity"] = MidiIdentityJson(midi.identity);
    std::ostream& out = options.json ? std::cerr : std::cout;
    out << "Port: " << PrintableText(midi.info.id) << " (" << PrintableText(midi.info.name) << ")\n";
    out << "Identity: " << PrintableText(midi.identity.message) << "\n";
    if (!midi.identity.Identified())
        return fail(CliFailure(CliOutcome::Refused, "no-sampler", midi.identity.message, "check-setup"));

    // The read asks for the name of the sample selected (read only); with --sample that sample is
    // selected first, and its key range is read too.
    nlohmann::ordered_json reads = nlohmann::ordered_json::array();
    if (!options.sample.empty()) {
        if (!midi.link->Send(yamaha::EncodeObjectSelect(midi.link->Device(), name16, yamaha::kTypeSample),
                             error))
            return fail(CliFailure(CliOutcome::Failed, "no-answer", error, "check-setup"));
        out << "Selected: \"" << PrintableText(options.sample) << "\"\n";
    }
    std::vector<std::pair<const char*, yamaha::ParameterNumber>> asked = {{"name", {0, 2, 0, 0, 0, 0}}};
    if (const SampleParameterLayout* layout = SampleLayout(midi.identity.model);
        layout && !options.sample.empty()) {
        asked.push_back({layout->keyLow.name, layout->keyLow.number});
        asked.push_back({layout->keyHigh.name, layout->keyHigh.number});
    }
    for (const auto& [what, number] : asked) {
        const std::vector<uint8_t> reply = ReadObjectParameter(*midi.link, number, 1000, error);
        if (!error.empty()) return fail(CliFailure(CliOutcome::Failed, "no-answer", error, "check-setup"));
        reads.push_back({{"parameter", what},
                         {"answer", reply.empty() ? nullptr : nlohmann::ordered_json(MidiHex(reply))}});
        out << "Read " << what << ": " << (reply.empty() ? "no answer within 1 s" : MidiHex(reply)) << "\n";
    }
    json["reads"] = reads;
    const auto notes = midi.link->TakeNotes();
    json["notes"] = notes;
    for (const auto& note : notes)
        out << "Note: " << PrintableText(note) << "\n";
    if (options.json) json.Print();
    return 0;
}

CliCommandRegistrar midiCommand{
    {"midi", [](CLI::App& app) {
         auto ports = std::make_shared<PortsOptions>();
         auto check = std::make_shared<CheckOptions>();
         auto* command =
             app.add_subcommand("midi", "MIDI: list the ports, check what a sampler answers on one");
         command->require_subcommand(1);
         auto* list = command->add_subcommand("ports", "List the MIDI ports (id, name, node)");
         AddBusOptions(list, ports->bus);
         list->add_flag("--json", ports->json, "Print the ports as JSON");
         list->add_option("--sys-root", ports->sysRoot, "Read sysfs from this folder (default /sys)");
         list->add_option("--dev-root", ports->devRoot, "Look for the nodes in this folder (default /dev)");
         auto* verify = command->add_subcommand(
             "check", "Ask the sampler on PORT who it is (identity request) and read one parameter back");
         verify
             ->add_option("port", check->midi.port, "The port: its id, node, name or number in 'midi ports'")
             ->required();
         verify
             ->add_option("--midi-device", check->midi.device,
                          "The sampler's MIDI device number as its SysEx carries it, 0 to 15 (default 0)")
             ->check(CLI::Range(0, 15));
         verify->add_option("--sample", check->sample,
                            "Select this sample by name first and read its key range too");
         verify->add_flag("--json", check->json, "Print what came back as JSON");
         AddSessionOptions(verify, check->session);
         verify->footer("What the sampler answers is printed byte for byte, so that an owner can report it.\n"
                        "Status 0 when an A3000, A4000 or A5000 answered the identity request.\n\n"
                        "--emulate BUS:\n" +
                        std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([ports, check, list, verify] {
             if (list->parsed()) return RunPorts(*ports);
             (void)verify;
             return RunCheck(*check);
         });
     }}};

} // namespace
