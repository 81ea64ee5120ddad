#pragma once

#include <string>

#include "cli/CliForward.h"
#include "instrument/InstrumentOptions.h"

struct CliInstrumentOptions {
    std::string preset;
    int layer = 0;
};

// --preset NAME|BANK:PROGRAM and --sfz-layer N.
void AddInstrumentOptions(CLI::App* command, CliInstrumentOptions& options);

InstrumentOptions InstrumentOptionsFrom(const CliInstrumentOptions& options);
