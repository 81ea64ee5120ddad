#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "cli/CliOutput.h"
#include "cli/CliSampler.h"
#include "cli/CliSession.h"
#include "detect/CSamplerSearch.h"
#include "emulator/EmulatorDescription.h"
#include "scsi/CScsiPort.h"

namespace {

struct FindOptions {
    CliSessionOptions session;
    bool json = false;
    bool listing = false;
};

int RunFind(const FindOptions& options) {
    CliSession session(options.session);
    CliDocument result("find");
    result["found"] = false;
    result["sampler"] = nullptr;
    std::string error;
    if (!session.Open(error)) {
        const CliResult failed = session.Failure(error);
        std::cerr << "kestrova-cli find: " << error << "\n";
        result.SetResult(failed);
        if (options.json) result.Print();
        return failed.ExitStatus();
    }
    SearchOutcome outcome;
    bool found = session.Identify(options.listing, outcome, error);
    std::string listingError;
    if (options.listing && session.GetScsiPort() != nullptr)
        listingError = session.GetScsiPort()->m_strListingError;

    // Found but not remembered: the next run would search every bus again, so say so.
    const std::string& settingsError = session.SettingsError();
    const bool remembered = found && settingsError.empty() && !session.SettingsFile().empty();
    std::string dumpError;
    const bool dumped =
        !found || (session.WriteDump(dumpError) && session.KeepMemory(dumpError) == CliSession::Kept::Kept);
    CliResult r;
    if (!found)
        r = session.Failure(error);
    else if (!settingsError.empty())
        r = CliFailure(CliOutcome::Failed, "not-remembered",
                       "could not remember the sampler: " + settingsError, "check-file");
    else if (!dumped)
        r = CliFailure(CliOutcome::Failed, "memory-folder", dumpError, "check-file");
    if (options.json) {
        result.SetResult(r);
        result["found"] = found;
        if (found) result["sampler"] = SamplerJson(session, outcome);
        result["settings"] = session.SettingsFile();
        result["remembered"] = remembered;
        if (options.listing)
            result["listing"] = listingError.empty() ? CliJson("DeviceNames.txt") : CliJson(nullptr);
        result.Print();
    } else if (found) {
        std::cout << SamplerLine(session, outcome) << "\n";
        if (remembered) std::cout << "Remembered in " << PrintableText(session.SettingsFile()) << "\n";
        if (options.listing && listingError.empty())
            std::cout << "Device listing written to DeviceNames.txt\n";
    }
    if (!listingError.empty())
        std::cerr << "kestrova-cli find: the device listing was not written: " << listingError << "\n";
    if (!r.Completed()) std::cerr << "kestrova-cli find: " << PrintableText(r.message) << "\n";
    return r.ExitStatus();
}

CliCommandRegistrar findCommand{
    {"find", [](CLI::App& app) {
         // Held by the callback as well, since parsing fills it after this function has returned.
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
