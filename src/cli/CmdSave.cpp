#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/CliBus.h"
#include "cli/CliCancel.h"
#include "cli/CliCommand.h"
#include "cli/CliCommandIntake.h"
#include "cli/CliConversion.h"
#include "cli/CliDocument.h"
#include "cli/CliInstrument.h"
#include "cli/CliIntake.h"
#include "cli/CliListOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliUsage.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/SfzWriter.h"
#include "samples/CSampleList.h"

namespace {

struct SaveOptions {
    std::vector<std::string> paths;
    std::string output;
    bool json = false;
    CliListOptions list;
    CliInstrumentOptions instrument;
    CliConvertOptions convert;
};

int RunSave(const SaveOptions& options) {
    if (std::string usage = ListOptionsError(options.list); !usage.empty())
        return CliUsageError("save", usage, options.json);
    if (!IsSfzFileName(options.output))
        return CliUsageError("save", "-o names the SFZ file to write: give a name ending in .sfz",
                             options.json);
    CliDocument result("save");
    CSampleList list;
    CliConversion conversion(options.convert, stderr);
    conversion.Attach(list);
    IntakeReport intake = AddCommandPaths(list, options.paths, conversion, options.instrument, "save");
    result.AddProblems(intake.problems);
    result["saved"] = nullptr;
    if (conversion.Cancelled()) {
        std::cerr << "kestrova-cli save: cancelled\n";
        const CliResult cancelled = CliFailure(CliOutcome::Cancelled, "cancelled", "cancelled", "run-again");
        result.SetResult(cancelled);
        if (options.json) result.Print();
        return cancelled.ExitStatus();
    }
    std::vector<std::string> notes = ReportListConversion(list, conversion, "save");
    notes.insert(notes.begin(), intake.notes.begin(), intake.notes.end());
    ApplyListOptions(options.list, list);
    result["notes"] = notes;
    CliJson entries = CliJson::array();
    for (const auto& e : list.m_sampleList)
        entries.push_back(SampleRowJson(e, conversion.FileJson(e.m_strPath, &e)));
    result["list"] = entries;
    std::string error;
    CliResult outcome;
    if (list.m_sampleList.empty())
        outcome = CliFailure(CliOutcome::Refused, "nothing-to-send", "no sample to save",
                             intake.problems.empty() ? "fix-list" : "check-files");
    else if (!SaveSfz(list.m_sampleList, options.output, error))
        outcome = CliFailure(CliOutcome::Failed, "not-written", error, "choose-file");
    else if (!intake.problems.empty())
        outcome = CliFailure(CliOutcome::Partial, "not-done",
                             "saved " + std::to_string(list.m_sampleList.size()) + " of " +
                                 std::to_string(list.m_sampleList.size() + intake.problems.size()) +
                                 " sample(s): " + ProblemSummary(intake.problems),
                             "check-files");
    const bool written = outcome.Completed() || outcome.outcome == CliOutcome::Partial;
    if (written) result["saved"] = options.output;
    result.SetResult(outcome);
    if (!outcome.Completed()) std::cerr << "kestrova-cli save: " << PrintableText(outcome.message) << "\n";
    if (options.json) {
        result.Print();
    } else if (written) {
        for (const auto& e : list.m_sampleList)
            std::cout << PrintableText(EntryLine(e)) << "\n";
        std::cout << "Saved " << list.m_sampleList.size() << " sample(s) as "
                  << PrintableText(options.output);
        if (!intake.problems.empty()) std::cout << "; " << ProblemSummary(intake.problems);
        std::cout << "\n";
    }
    return outcome.ExitStatus();
}

CliCommandRegistrar saveCommand{
    {"save", [](CLI::App& app) {
         auto options = std::make_shared<SaveOptions>();
         auto* command = app.add_subcommand(
             "save",
             "Prepare the list as send would, and save it as an SFZ instrument instead of sending it");
         command
             ->add_option("files", options->paths,
                          "WAV files, instruments (.sfz, .sf2) or folders, in list order")
             ->required();
         command->add_option("-o,--output", options->output, "The SFZ file to write (replaced as a whole)")
             ->type_name("FILE")
             ->required();
         command->add_flag("--json", options->json, "Print the outcome as one JSON object");
         AddListOptions(command, options->list);
         AddInstrumentOptions(command, options->instrument);
         AddConvertOptions(command, options->convert);
         AddIgnoredBusOptions(command);
         command->footer(
             "Status 0 only when the SFZ file was written (as a whole: it is never left half written) with "
             "every\n"
             "file named; files that could not be read are left out of it, named, and give status 1.");
         return std::function<int()>([options] { return RunSave(*options); });
     }}};

} // namespace
