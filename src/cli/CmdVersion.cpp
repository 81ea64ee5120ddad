#include "cli/CliCommand.h"

#include <iostream>

namespace {
CliCommandRegistrar registrar{{"version", [](CLI::App& app) {
                                   app.add_subcommand("version", "Print the program version");
                                   return std::function<int()>([] {
                                       std::cout << "kestrova-cli " KESTROVA_VERSION " Beta\n";
                                       return 0;
                                   });
                               }}};
} // namespace
