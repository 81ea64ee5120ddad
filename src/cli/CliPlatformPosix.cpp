/*
 * Passes arguments through unchanged, needs no console setup, and asks isatty about terminals.
 */
#include "cli/CliPlatform.h"

#include <unistd.h>

std::vector<std::string> CliArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareCliConsole() {}

bool CliIsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}
