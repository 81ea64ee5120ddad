#include "cli/CliCommand.h"
#include "cli/CliPlatform.h"
#include "cli/CliSignals.h"
#include "cli/CliUsage.h"

#include <algorithm>
#include <iostream>
#include <map>

std::vector<CliCommand>& CliCommands() {
    static std::vector<CliCommand> commands;
    return commands;
}

namespace {

int Run(int argc, char** argv) {
    CLI::App app{"kestrova-cli: send WAV files to a Yamaha A3000/A4000/A5000 sampler over SCSI (SMDI)"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("kestrova-cli ") + KESTROVA_VERSION);
    std::map<CLI::App*, std::function<int()>> runners;
    for (auto& command : CliCommands()) {
        auto run = command.setup(app);
        runners[app.get_subcommand(command.name)] = std::move(run);
    }
    try {
        // CLI11 takes the arguments in reverse order, without the program's name.
        std::vector<std::string> arguments = CliArguments(argc, argv);
        if (!arguments.empty()) {
            app.name(arguments.front()); // as the parser names the program from argv[0]
            arguments.erase(arguments.begin());
        }
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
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

} // namespace

int main(int argc, char** argv) {
    StartCliSignalThread(); // before any other thread, so that every one inherits the blocked signals
    PrepareCliConsole();
    // Nothing may end the program without a word: out of memory, or a fault the commands did not expect.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "kestrova-cli: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "kestrova-cli: unexpected failure\n";
    }
    return 1;
}
