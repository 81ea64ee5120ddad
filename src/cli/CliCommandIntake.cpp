/*
 * Runs AddPaths with a command's conversion and instrument settings, then prints what it reports
 * and hands the report on.
 */
#include "cli/CliCommandIntake.h"

#include <iostream>

#include "cli/CliCancel.h"
#include "cli/CliConversion.h"
#include "cli/CliInstrument.h"
#include "cli/CliOutput.h"

IntakeReport AddCommandPaths(CSampleList& list, const std::vector<std::string>& paths,
                             CliConversion& conversion, const CliInstrumentOptions& instrument,
                             const std::string& command) {
    // The cancel token goes along only when a conversion is enabled; otherwise AddPaths gets a
    // null pointer.
    IntakeReport intake = AddPaths(
        list, paths, conversion.Enabled(),
        [&conversion](const std::string& path) { return conversion.WhySkipped(path); },
        conversion.Enabled() ? &CliCancelToken() : nullptr, InstrumentOptionsFrom(instrument));
    // Printing starts once AddPaths has returned, so all skipped files come before the notes,
    // whatever order they arose in.
    for (const auto& line : intake.skipped)
        std::cerr << "kestrova-cli " << command << ": " << PrintableText(line) << "\n";
    for (const auto& line : intake.notes)
        std::cerr << "kestrova-cli " << command << ": " << PrintableText(line) << "\n";
    return intake;
}
