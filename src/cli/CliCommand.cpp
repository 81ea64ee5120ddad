#include "cli/CliCommand.h"

// Beside the registrar, so that whatever links a command file finds the table it registers into.
std::vector<CliCommand>& CliCommands() {
    static std::vector<CliCommand> commands;
    return commands;
}
