/*
 * Loads files, instruments and folders into a sample list and writes that list as one SFZ
 * instrument. RunSave rejects bad options first, attaches the conversion, adds the paths, applies
 * the list options and only then saves, so the instrument shows the list in its final state. From
 * there on an empty error string stands for success and decides the messages, the JSON and the
 * exit status.
 */
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/CliBus.h"
#include "cli/CliCancel.h"
#include "cli/CliCommand.h"
#include "cli/CliCommandIntake.h"
#include "cli/CliConversion.h"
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
    nlohmann::json result = {{"schema", kCliJsonSchema}};
    // Made without a view, as only the entries are used here and no rows are shown.
    CSampleList list;
    CliConversion conversion(options.convert, stderr);
    conversion.Attach(list);
    IntakeReport intake = AddCommandPaths(list, options.paths, conversion, options.instrument, "save");
    // A cancel ends the run before anything is saved or written to stdout, so even with --json no
    // object appears.
    if (conversion.Cancelled()) {
        std::cerr << "kestrova-cli save: cancelled\n";
        return 130;
    }
    conversion.Converter().TakeProblems();
    // Must come before the entries go into the JSON and before SaveSfz, or both would show the
    // list without these options.
    ApplyListOptions(options.list, list);
    result["skipped"] = intake.skippedJson;
    result["notes"] = intake.notes;
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& e : list.m_sampleList)
        entries.push_back(EntryJson(e));
    result["list"] = entries;
    std::string error;
    // An empty list does not reach SaveSfz, so a file already at the output path stays as it is.
    if (list.m_sampleList.empty())
        error = "no sample to save";
    else if (SaveSfz(list.m_sampleList, options.output, error))
        error.clear();
    // On failure this is an empty string and "message" holds the reason; on success there is no
    // "message".
    result["saved"] = error.empty() ? options.output : "";
    if (!error.empty()) {
        std::cerr << "kestrova-cli save: " << PrintableText(error) << "\n";
        result["message"] = error;
    }
    if (options.json) {
        std::cout << JsonText(result) << "\n";
    } else if (error.empty()) {
        for (const auto& e : list.m_sampleList)
            std::cout << PrintableText(EntryLine(e)) << "\n";
        std::cout << "Saved " << list.m_sampleList.size() << " sample(s) as " << PrintableText(options.output)
                  << "\n";
    }
    // Files skipped on the way in do not change the status as long as the instrument was saved;
    // the JSON names them under "skipped".
    return error.empty() ? 0 : 1;
}

CliCommandRegistrar registrar{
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
             ->required();
         command->add_flag("--json", options->json, "Print the outcome as one JSON object");
         AddListOptions(command, options->list);
         AddInstrumentOptions(command, options->instrument);
         AddConvertOptions(command, options->convert);
         AddIgnoredBusOptions(command);
         command->footer(
             "Status 0 only when the SFZ file was written (as a whole: it is never left half written).");
         return std::function<int()>([options] { return RunSave(*options); });
     }}};

} // namespace
