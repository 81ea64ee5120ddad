#pragma once

#include <string>
#include <vector>

#include "cli/CliConversion.h"
#include "cli/CliInstrument.h"
#include "cli/CliIntake.h"

class CSampleList;

// The options of a command that reads files without the sampler (info, tune): --json, the conversion and
// instrument options, and the files.
struct CliFileCommandOptions {
    bool json = false;
    std::vector<std::string> files;
    CliConvertOptions convert;
    CliInstrumentOptions instrument;
};
// Adds them to `command`, the files required; the bus options are taken and ignored.
void AddFileCommandOptions(CLI::App* command, CliFileCommandOptions& options, const char* jsonHelp,
                           const char* filesHelp);

// The paths of a command that prepares a list (send, save): read with the conversion and the instrument
// options, each skipped file and each note of an instrument printed on standard error as "kestrova-cli
// COMMAND: ...". Ctrl-C stops the intake; the caller asks the conversion whether it was cancelled.
IntakeReport AddCommandPaths(CSampleList& list, const std::vector<std::string>& paths,
                             CliConversion& conversion, const CliInstrumentOptions& instrument,
                             const std::string& command);

// What the conversion did to the list's entries, on standard error as "kestrova-cli COMMAND: path: ...":
// an entry left unconverted (and so invalid) and why, and what a conversion changed. Returns the notes
// ("path: converted, ...").
std::vector<std::string> ReportListConversion(const CSampleList& list, CliConversion& conversion,
                                              const std::string& command);

// The summary's words for the files named that gave no entry ("2 files could not be read: a, b"); "" for
// none.
std::string ProblemSummary(const std::vector<CliProblem>& problems);
