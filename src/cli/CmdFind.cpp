#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "cli/CliSampler.h"
#include "cli/CliSession.h"
#include "detect/CSamplerSearch.h"
#include "emulator/EmulatorDescription.h"
#include "scsi/CScsiPort.h"
#include "settings/ISettingsStore.h"

namespace {

struct FindOptions {
    CliSessionOptions session;
    bool json = false;
    bool listing = false;
};

int RunFind(const FindOptions& options) {
    CliSession session(options.session);
    std::string error;
    if (!session.Open(error)) {
        std::cerr << "kestrova-cli find: " << error << "\n";
        return 1;
    }
    SearchOutcome outcome;
    bool found = session.Identify(options.listing, outcome, error);
    std::string listingError;
    if (options.listing && session.GetScsiPort() != nullptr)
        listingError = session.GetScsiPort()->m_strListingError;

    // Found but not remembered: the next run would search every bus again, so say so.
    const std::string& settingsError = session.SettingsError();
    const bool remembered = found && settingsError.empty() && !session.SettingsFile().empty();
    if (options.json) {
        nlohmann::json result = {{"schema", kCliJsonSchema}, {"found", found}};
        if (found)
            result["sampler"] = SamplerJson(session, outcome);
        else
            result["error"] = error;
        result["settings"] = session.SettingsFile();
        result["remembered"] = remembered;
        if (found && !settingsError.empty()) result["settings_error"] = settingsError;
        result["detection"] = session.Settings().GetProfileString(kSettingsSection, CSamplerSearch::kStampKey,
                                                                  CSamplerSearch::kNoDetection);
        if (options.listing) result["listing"] = listingError.empty() ? "DeviceNames.txt" : "";
        std::cout << JsonText(result) << "\n";
    } else if (found) {
        std::cout << SamplerLine(session, outcome) << "\n";
        if (remembered) std::cout << "Remembered in " << PrintableText(session.SettingsFile()) << "\n";
        if (options.listing && listingError.empty())
            std::cout << "Device listing written to DeviceNames.txt\n";
    }
    if (!listingError.empty())
        std::cerr << "kestrova-cli find: the device listing was not written: " << listingError << "\n";
    if (!found) {
        std::cerr << "kestrova-cli find: " << error << "\n";
        return 1;
    }
    if (!settingsError.empty()) {
        std::cerr << "kestrova-cli find: could not remember the sampler: " << PrintableText(settingsError)
                  << "\n";
        return 1;
    }
    if (!session.WriteDump(error) || session.KeepMemory(error) != CliSession::Kept::Kept) {
        std::cerr << "kestrova-cli find: " << error << "\n";
        return 1;
    }
    return 0;
}

CliCommandRegistrar registrar{
    {"find", [](CLI::App& app) {
         auto options = std::make_shared<FindOptions>();
         auto* command = app.add_subcommand(
             "find",
             "Find the sampler (verify the remembered one first, else search every bus) and remember it");
         AddSessionOptions(command, options->session);
         command->add_flag("--json", options->json, "Print the result as one JSON object");
         command->add_flag(
             "--listing", options->listing,
             "Skip the verification, search every bus and write DeviceNames.txt (as holding Ctrl)");
         command->footer("Status 0 only when a sampler was identified and remembered.\n\n"
                         "--emulate BUS:\n" +
                         std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunFind(*options); });
     }}};

} // namespace
