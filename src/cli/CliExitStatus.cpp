#include "cli/CliExitStatus.h"

#include "cli/CliUsage.h"

const std::vector<CliExitStatusRow>& CliExitStatuses() {
    static const std::vector<CliExitStatusRow> rows = {
        {kCliSuccess, "success: everything the command was asked to do was done"},
        {kCliFailure, "failure: not all of it was done (the message on standard error says why; a file named "
                      "that is missing, unreadable or refused counts; doctor: no sampler is ready), or the "
                      "results could not be written"},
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
    // Wrapped to 100 columns, continued under the meaning.
    constexpr size_t kWidth = 100;
    constexpr size_t kIndent = 7;
    std::string text = "Exit status:\n";
    for (const auto& row : CliExitStatuses()) {
        const std::string number = std::to_string(row.status);
        // The padding puts each meaning at column 7: "0" gets four blanks behind it, "130" gets
        // two.
        std::string line = "  " + number + std::string(kIndent - 2 - number.size(), ' ');
        const std::string meaning = row.meaning;
        size_t at = 0;
        while (at < meaning.size()) {
            size_t end = meaning.find(' ', at);
            if (end == std::string::npos) end = meaning.size();
            const std::string word = meaning.substr(at, end - at);
            // The 1 is the blank before the word: 95 characters and a word of 5 make 101, so the
            // word moves down. The second test keeps a word on a line that holds none yet;
            // otherwise an overlong word would leave an empty line above it.
            if (line.size() + word.size() + 1 > kWidth && line.size() > kIndent) {
                text += line + "\n";
                line = std::string(kIndent, ' ');
            } else if (line.size() > kIndent) {
                line += ' ';
            }
            line += word;
            at = end + 1;
        }
        text += line + "\n";
    }
    return text;
}
