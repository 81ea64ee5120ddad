#include "cli/CliBus.h"

#include <CLI/CLI.hpp>

#include "emulator/CEmulatedBus.h"
#include "emulator/EmulatorDescription.h"
#include "scsi/PlatformScsiDriver.h"

CLI::Option* AddBusOptions(CLI::App* command, CliBusOptions& options) {
    return command
        ->add_option("--emulate", options.emulate,
                     "Use an emulated SCSI bus instead of the adapters, e.g. \"0:5=A3000,0:0=disk\" "
                     "(adapter:target=device, comma separated)")
        ->check(
            [](const std::string& text) -> std::string {
                // An empty description must not fall back to the real bus.
                EmulatorDescription description;
                std::string why;
                // CLI11 takes an empty string from a check as success and any other text as the
                // error message.
                if (ParseEmulatorDescription(text, description, why)) return {};
                return "the description \"" + text + "\" is wrong: " + why;
            },
            "BUS");
}

void AddIgnoredBusOptions(CLI::App* command) {
    command->add_option("--emulate", "Accepted for scripts; this command reads files only and uses no bus")
        ->type_name("BUS");
    command->add_option("--emulate-dump", "Accepted for scripts; this command sends nothing")
        ->type_name("DIR");
    command->add_option("--emulate-memory", "Accepted for scripts; this command uses no sampler")
        ->type_name("DIR");
}

std::shared_ptr<IScsiDriver> OpenBus(const CliBusOptions& options, std::string& error) {
    if (!options.emulate.empty()) {
        std::string why;
        auto bus = CEmulatedBus::Create(options.emulate, why);
        if (!bus) error = "the --emulate description \"" + options.emulate + "\" is wrong: " + why;
        return bus;
    }
    return CreatePlatformScsiDriver();
}

std::string BusDiscoveryError(IScsiDriver& driver) {
    return driver.DiscoveryError();
}

// With emulation on, the hardware reason and the hint to try --emulate would not fit, so the
// description is named instead. Otherwise the driver's reason follows a colon when it has one.
std::string NoAdapterText(IScsiDriver& driver, const CliBusOptions& options) {
    if (!options.emulate.empty()) return "the emulated bus \"" + options.emulate + "\" has no adapter";
    std::string why = BusDiscoveryError(driver);
    return (why.empty() ? "no SCSI adapter found on this computer" : "no SCSI adapter found: " + why) +
           "\n(to try kestrova-cli without a sampler, add --emulate A3000)";
}
