#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/CliForward.h"

// Each command file registers itself: it adds its subcommand to the app and returns the function
// that runs it once the arguments are parsed (the function's result is the exit status).
struct CliCommand {
    std::string name;
    std::function<std::function<int()>(CLI::App& app)> setup;
};

std::vector<CliCommand>& CliCommands();

struct CliCommandRegistrar {
    explicit CliCommandRegistrar(CliCommand command) { CliCommands().push_back(std::move(command)); }
};
