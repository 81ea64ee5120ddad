#include <CLI/CLI.hpp>
#include <iostream>

#include <nlohmann/json.hpp>

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "cli/CliMidiJson.h"
#include "cli/CliOutput.h"
#include "midi/PlatformMidiPorts.h"
#include "scsi/SetupCheck.h"

namespace {

// The two roots are passed to the check unchanged, so it can be pointed at another directory tree.
struct DoctorOptions {
    bool json = false;
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
};

// These words are the "level" values in the JSON output, so changing one changes what scripts
// read.
const char* LevelName(SetupFindingLevel level) {
    switch (level) {
    case SetupFindingLevel::Ok:
        return "ok";
    case SetupFindingLevel::Problem:
        return "problem";
    case SetupFindingLevel::Hint:
        return "hint";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new level is left out.
    return "ok";
}

CliDocument ToJson(const SetupReport& report, const std::vector<MidiPortInfo>& midi) {
    nlohmann::ordered_json adapters = nlohmann::ordered_json::array();
    for (const auto& adapter : report.adapters) {
        nlohmann::ordered_json devices = nlohmann::ordered_json::array();
        for (const auto& d : adapter.devices) {
            devices.push_back({{"address", AddressJson(d.host, d.channel, d.target, d.lun)},
                               {"type", d.type},
                               {"vendor", d.vendor},
                               {"product", d.product},
                               {"node", d.node},
                               {"node_exists", d.nodeExists},
                               {"may_open", d.mayOpen},
                               {"group", d.group},
                               {"to_get_access", d.joinCommand},
                               {"sampler", d.isSampler}});
        }
        adapters.push_back(
            {{"host", adapter.host}, {"driver", adapter.driver}, {"usb", adapter.usb}, {"devices", devices}});
    }
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const auto& f : report.findings)
        findings.push_back({{"level", LevelName(f.level)}, {"check", f.check}, {"text", f.text}});
    CliDocument document("doctor");
    if (!report.samplerReady)
        document.SetResult(CliFailure(CliOutcome::Failed, "no-sampler-ready",
                                      "no sampler is ready yet: fix what the findings say", "check-setup"));
    document["sg_driver"] = {{"loaded", report.sgLoaded}, {"how", report.sgHow}};
    document["adapters"] = adapters;
    document["sampler_found"] = report.samplerFound;
    document["sampler_ready"] = report.samplerReady;
    document["udev_rule"] = UdevRulePath();
    document["midi_ports"] = MidiPortsJson(midi);
    document["findings"] = findings;
    return document;
}

int RunDoctor(const DoctorOptions& options) {
    const SetupReport report = RunSetupCheck(options.sysRoot, options.devRoot);
    // The MIDI ports too: a sampler without SCSI is reached there (key ranges, SDS).
    auto ports = CreatePlatformMidiPorts(options.sysRoot, options.devRoot);
    const std::vector<MidiPortInfo> midi = ports->List();
    if (options.json) {
        ToJson(report, midi).Print();
    } else {
        for (const auto& finding : report.findings) {
            const char* mark = finding.level == SetupFindingLevel::Ok        ? "[ok]   "
                               : finding.level == SetupFindingLevel::Problem ? "[fix]  "
                                                                             : "[note] ";
            std::cout << mark << finding.text << "\n";
        }
        if (midi.empty())
            std::cout << "[note] No MIDI port: " << PrintableText(ports->DiscoveryError()) << "\n";
        for (const auto& p : midi)
            std::cout << (p.accessible ? "[ok]   MIDI port " : "[fix]  MIDI port ") << PrintableText(p.id)
                      << " (" << PrintableText(p.name) << ") " << PrintableText(p.node)
                      << (p.accessible ? "" : ": " + PrintableText(p.accessError)) << "\n";
        std::cout << (report.samplerReady ? "The sampler is ready: kestrova-cli find\n"
                                          : "No sampler is ready yet: fix the lines marked [fix], then run "
                                            "kestrova-cli doctor again.\n");
    }
    return report.samplerReady ? 0 : 1;
}

CliCommandRegistrar doctorCommand{
    {"doctor", [](CLI::App& app) {
         auto options = std::make_shared<DoctorOptions>();
         auto* command = app.add_subcommand(
             "doctor", "Check what a real sampler needs: the sg driver, adapters, devices, permissions");
         command->add_flag("--json", options->json, "Print the findings as JSON");
         command->add_option("--sys-root", options->sysRoot, "Read sysfs from this folder (default /sys)")
             ->type_name("DIR");
         command
             ->add_option("--dev-root", options->devRoot, "Look for the nodes in this folder (default /dev)")
             ->type_name("DIR");
         command->footer("Status 0 only when a sampler is ready to use.");
         return std::function<int()>([options] { return RunDoctor(*options); });
     }}};

} // namespace
