#include "cli/CliCommand.h"
#include "cli/CliVersion.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace {
CliCommandRegistrar versionCommand{{"version", [](CLI::App& app) {
                                        app.add_subcommand("version", "Print the program version");
                                        return std::function<int()>([] {
                                            std::cout << CliVersionText() << "\n";
                                            return 0;
                                        });
                                    }}};
} // namespace
