#include "cli/CliExitStatus.h"

#include "cli/CliUsage.h"

const std::vector<CliExitStatusRow>& CliExitStatuses() {
    static const std::vector<CliExitStatusRow> rows = {
        {kCliSuccess, "success: everything the command was asked to do was done"},
        {kCliFailure, "failure: not all of it was done (the message on standard error says why; doctor: no "
                      "sampler is ready; info and tune: no file could be read)"},
        {kCliUsageStatus,
         "usage error: an unknown command or option, a wrong value or options that cannot go "
         "together; nothing was read or sent"},
        {kCliDeviceUnanswered, "scan only: a device could not be questioned (often: no permission on "
                               "/dev/sg*)"},
        {kCliCancelled, "cancelled by Ctrl-C, SIGTERM or SIGHUP"},
    };
    return rows;
}

std::string CliExitStatusText() {
    std::string text = "Exit status:\n";
    for (const auto& row : CliExitStatuses()) {
        std::string number = std::to_string(row.status);
        text += "  " + number + std::string(5 - number.size(), ' ') + row.meaning + "\n";
    }
    return text;
}
