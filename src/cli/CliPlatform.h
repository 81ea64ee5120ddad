#pragma once

#include <cstdio>
#include <string>
#include <vector>

// What differs between the platforms for a console program; one file per platform defines it.

// The command line as UTF-8 (Windows hands a program its arguments in the ANSI code page otherwise).
std::vector<std::string> CliArguments(int argc, char** argv);
// Before the first output: a Windows console shows UTF-8 text as such.
void PrepareCliConsole();
// True when the stream goes to a terminal or a console window (where the progress bar redraws in place).
bool CliIsTerminal(std::FILE* stream);
