#pragma once

#include <string>
#include <vector>

// The exit statuses of kestrova-cli: one table for every command, shown in each command's --help and in
// the man page.
inline constexpr int kCliSuccess = 0;
inline constexpr int kCliFailure = 1;
// kCliUsageStatus (2) lives in CliUsage.h.
inline constexpr int kCliDeviceUnanswered = 3;
inline constexpr int kCliCancelled = 130;

struct CliExitStatusRow {
    int status;
    const char* meaning;
};

const std::vector<CliExitStatusRow>& CliExitStatuses();

// "Exit status:" and one indented line per status, for a --help footer.
std::string CliExitStatusText();
