#include "cli/CliInstrument.h"

#include <CLI/CLI.hpp>

void AddInstrumentOptions(CLI::App* command, CliInstrumentOptions& options) {
    command
        ->add_option("--preset", options.preset,
                     "The SoundFont 2 preset to take from a .sf2 bank: its name or BANK:PROGRAM "
                     "(kestrova-cli info BANK.sf2 lists them)")
        ->type_name("PRESET");
    command
        ->add_option(
            "--sfz-layer", options.layer,
            "Where regions differ only by velocity, take layer N (1 the softest; default the loudest)")
        ->check(CLI::Range(1, 127))
        ->type_name("N");
}

InstrumentOptions InstrumentOptionsFrom(const CliInstrumentOptions& options) {
    InstrumentOptions out;
    out.m_nLayer = options.layer;
    out.m_strPreset = options.preset;
    return out;
}
