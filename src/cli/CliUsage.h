#pragma once

#include <string>

// Every usage error (an unknown option, a bad value, options that cannot be combined) ends the program
// with this status, before anything is sent.
inline constexpr int kCliUsageStatus = 2;

// "kestrova-cli COMMAND: text" on standard error and, with --json, the JSON error object on standard
// output; returns kCliUsageStatus.
int CliUsageError(const std::string& command, const std::string& text, bool json);

// The command's document with the outcome "usage" (command "kestrova-cli" when none was named).
std::string CliUsageErrorJson(const std::string& command, const std::string& text);

// Whether --json is among the arguments (before a "--"): a parse error is reported as JSON then too.
bool CliArgumentsAskForJson(int argc, const char* const* argv);
