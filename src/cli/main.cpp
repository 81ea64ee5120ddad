#include "cli/CliCommand.h"
#include "cli/CliExitStatus.h"
#include "cli/CliHelpFormatter.h"
#include "cli/CliOutput.h"
#include "cli/CliPlatform.h"
#include "cli/CliSignals.h"
#include "cli/CliUsage.h"
#include "cli/CliVerbosity.h"
#include "cli/CliVersion.h"
#include "scsi/DebugTrace.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace {

// The order of --help, the man page and the completions, the same on every platform (the order in which
// the command files register themselves depends on the linker): the way through a first session.
int Rank(const std::string& name) {
    static const std::vector<std::string> order = {"doctor", "scan",  "find", "info",    "tune",
                                                   "send",   "save",  "list", "receive", "rename",
                                                   "delete", "probe", "midi", "version"};
    auto it = std::find(order.begin(), order.end(), name);
    return int(it - order.begin());
}

std::string CommandList(CLI::App& app) {
    std::string list;
    for (const CLI::App* sub : app.get_subcommands([](CLI::App* s) { return !s->get_group().empty(); }))
        list += (list.empty() ? "" : ", ") + sub->get_name();
    return list;
}

// The first word that is not an option names the command: say so when no command has that name.
std::string UnknownCommandText(CLI::App& app, const std::vector<std::string>& arguments) {
    for (const std::string& word : arguments) {
        if (word == "--") return {};
        if (!word.empty() && word[0] == '-') {
            // Before the command only the program's own options may come.
            const std::string name = word.substr(0, word.find('='));
            bool known = app.get_option_no_throw(name) != nullptr;
            // "-qv": short flags together.
            if (!known && name.size() > 2 && name[1] != '-') {
                known = true;
                for (size_t i = 1; i < name.size(); ++i)
                    known = known && app.get_option_no_throw(std::string("-") + name[i]) != nullptr;
            }
            if (!known)
                return "'" + word +
                       "' is not an option of kestrova-cli (kestrova-cli --help lists them); the "
                       "commands are: " +
                       CommandList(app);
            continue;
        }
        bool known = false;
        for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
            known = known || sub->check_name(word);
        if (known) return {};
        return "'" + word + "' is not a kestrova-cli command; the commands are: " + CommandList(app);
    }
    return {};
}

int Run(int argc, char** argv) {
    CLI::App app{"kestrova-cli: send WAV files to a Yamaha A3000/A4000/A5000 sampler over SCSI (SMDI)"};
    app.name("kestrova-cli");
    app.require_subcommand(1);
    app.set_version_flag("--version", CliVersionText());
    bool quiet = false;
    bool verbose = false;
    app.add_flag("-q,--quiet", quiet, "Print only results and errors: no progress, no notes");
    app.add_flag("-v,--verbose", verbose,
                 "Print the SCSI and SMDI trace on standard error (as KESTROVA_DEBUG=1 does)");
    app.fallthrough(); // -q and -v also after the command
    app.formatter(std::make_shared<CliHelpFormatter>());

    std::stable_sort(CliCommands().begin(), CliCommands().end(),
                     [](const CliCommand& a, const CliCommand& b) { return Rank(a.name) < Rank(b.name); });
    std::map<CLI::App*, std::function<int()>> runners;
    for (auto& command : CliCommands()) {
        auto run = command.setup(app);
        CLI::App* sub = app.get_subcommand(command.name);
        const std::string own = sub->get_footer();
        sub->footer((own.empty() ? "" : own + "\n\n") + CliExitStatusText());
        runners[sub] = std::move(run);
    }
    // After the commands: a subcommand takes over its parent's footer when it is made.
    app.footer("Run 'kestrova-cli COMMAND --help' for the options of a command.\n\n" + CliExitStatusText());

    // CLI11 takes the arguments in reverse order, without the program's name.
    std::vector<std::string> arguments = CliArguments(argc, argv);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    const bool json = CliArgumentsAskForJson(argc, argv);
    if (std::string unknown = UnknownCommandText(app, arguments); !unknown.empty()) {
        std::cerr << "kestrova-cli: " << unknown << "\n";
        if (json) std::cout << CliUsageErrorJson("", unknown) << "\n";
        return kCliUsageStatus;
    }
    try {
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Every usage error is status 2, whatever number the parser gives it.
        std::string text = e.what();
        std::string help = "kestrova-cli --help";
        std::string command;
        auto parsed = app.get_subcommands();
        if (!parsed.empty()) command = parsed.front()->get_name();
        if (!command.empty()) help = "kestrova-cli " + command + " --help";
        if (parsed.empty() && app.get_subcommands([](CLI::App* s) { return s->parsed(); }).empty() &&
            dynamic_cast<const CLI::RequiredError*>(&e) != nullptr)
            text = "give a command: " + CommandList(app);
        std::cerr << "kestrova-cli: " << text << "\n(" << help << " lists the options)\n";
        if (json) std::cout << CliUsageErrorJson(command, text) << "\n";
        return kCliUsageStatus;
    }
    SetCliQuiet(quiet);
    if (verbose) EnableDebugTrace();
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
    int status = 1;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "kestrova-cli: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "kestrova-cli: unexpected failure\n";
    }
    return CliFinishOutput(status);
}
