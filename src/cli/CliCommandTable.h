#pragma once

#include <string>
#include <vector>

#include "cli/CliForward.h"

// The commands and options as the parser knows them: what the completions and the man page are made
// from, so that neither can drift from --help.
struct CliOptionInfo {
    std::vector<std::string> names; // "-o", "--output"; a positional argument: its name
    std::string value;              // "" for a flag, else the name of its value ("BUS", "INT")
    std::string description;
    bool positional = false;
    bool repeated = false; // a positional argument that takes several values
};

struct CliCommandInfo {
    std::string name;
    std::string description;
    std::string footer; // the command's own notes, without the exit statuses
    std::vector<CliOptionInfo> options;
};

// The name of an option's value as --help, the man page and the completions give it: the name set for it
// or its check's ("BUS", "DIR", "NOTE"), else its type ("INT").
std::string CliValueName(const std::string& type);

// The visible commands in --help order (the hidden ones, completions and manpage, are left out).
std::vector<CliCommandInfo> CliCommandTable(const CLI::App& app);
// The options of the program itself (-q, -v, --help, --version).
std::vector<CliOptionInfo> CliGlobalOptions(const CLI::App& app);
