#include "cli/CliCommand.h"
#include "cli/CliSignals.h"
#include "cli/CliUsage.h"

#include <iostream>
#include <map>

std::vector<CliCommand>& CliCommands() {
    static std::vector<CliCommand> commands;
    return commands;
}

int main(int argc, char** argv) {
#if !defined(_WIN32)
    StartCliSignalThread(); // before any other thread, so that every one inherits the blocked signals
#endif
    CLI::App app{"kestrova-cli: send WAV files to a Yamaha A3000/A4000/A5000 sampler over SCSI (SMDI)"};
    app.require_subcommand(1);
    std::map<CLI::App*, std::function<int()>> runners;
    for (auto& command : CliCommands()) {
        auto run = command.setup(app);
        runners[app.get_subcommand(command.name)] = std::move(run);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a success; every usage error is status 2, whatever number the parser gives it.
        if (app.exit(e) == 0) return 0;
        if (CliArgumentsAskForJson(argc, argv)) std::cout << CliUsageErrorJson(e.what()) << "\n";
        return kCliUsageStatus;
    }
    for (auto* sub : app.get_subcommands()) {
        auto it = runners.find(sub);
        if (it != runners.end()) return it->second();
    }
    return kCliUsageStatus;
}
