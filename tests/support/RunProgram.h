#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

struct ProgramRun {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

struct ProgramOptions {
    std::vector<std::pair<std::string, std::string>> env; // set in the child only
    std::function<void()> inChild;                        // runs in the child just before exec
};

// Runs a program with no standard input (as scripts and CI run it) and collects what it printed.
ProgramRun RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const ProgramOptions& options = {});

} // namespace kestrova::test
