#include "cli/CliCommandIntake.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/CliBus.h"
#include "cli/CliCancel.h"
#include "cli/CliOutput.h"
#include "samples/CSampleList.h"

void AddFileCommandOptions(CLI::App* command, CliFileCommandOptions& options, const char* jsonHelp,
                           const char* filesHelp) {
    command->add_flag("--json", options.json, jsonHelp);
    AddIgnoredBusOptions(command);
    AddConvertOptions(command, options.convert);
    AddInstrumentOptions(command, options.instrument);
    command->add_option("FILE", options.files, filesHelp)->required();
}

IntakeReport AddCommandPaths(CSampleList& list, const std::vector<std::string>& paths,
                             CliConversion& conversion, const CliInstrumentOptions& instrument,
                             const std::string& command) {
    IntakeReport intake = AddPaths(
        list, paths, conversion.Enabled(),
        [&conversion](const std::string& path) { return conversion.WhySkipped(path); },
        conversion.Enabled() ? &CliCancelToken() : nullptr, InstrumentOptionsFrom(instrument));
    for (const auto& problem : intake.problems)
        std::cerr << "kestrova-cli " << command << ": "
                  << PrintableText(problem.code == "instrument" ? problem.message
                                                                : problem.path + ": " + problem.message)
                  << "\n";
    for (const auto& line : intake.notes)
        std::cerr << "kestrova-cli " << command << ": " << PrintableText(line) << "\n";
    return intake;
}

std::vector<std::string> ReportListConversion(const CSampleList& list, CliConversion& conversion,
                                              const std::string& command) {
    for (const auto& e : list.m_sampleList)
        if (e.m_bValid != 1 && !conversion.WhySkipped(e.m_strPath).empty())
            std::cerr << "kestrova-cli " << command << ": " << PrintableText(e.m_strPath)
                      << ": not converted, " << conversion.WhySkipped(e.m_strPath) << "\n";
    std::vector<std::string> notes;
    for (const auto& e : list.m_sampleList)
        if (const std::string note = conversion.Notes(e.m_strPath); !note.empty()) {
            notes.push_back(e.m_strPath + ": converted, " + note);
            std::cerr << "kestrova-cli " << command << ": " << PrintableText(notes.back()) << "\n";
        }
    conversion.Converter().TakeProblems();
    return notes;
}

std::string ProblemSummary(const std::vector<CliProblem>& problems) {
    if (problems.empty()) return {};
    std::string text = std::to_string(problems.size()) +
                       (problems.size() == 1 ? " file could not be read: " : " files could not be read: ");
    for (size_t i = 0; i < problems.size(); ++i)
        text += (i ? ", " : "") + PrintableText(problems[i].path);
    return text;
}
