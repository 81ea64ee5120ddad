#include "cli/CliListOptions.h"

#include <CLI/CLI.hpp>

#include "cli/CliIntake.h"
#include "pitch/AutoTune.h"
#include "samples/AutoMap.h"
#include "samples/CSampleList.h"
#include "samples/KeyAllocation.h"

void AddListOptions(CLI::App* command, CliListOptions& options) {
    command
        ->add_option("--renumber", options.renumber,
                     "Give root keys counting up from NOTE (0-127 or a name such as C3)")
        ->type_name("NOTE");
    command->add_option("--step", options.step, "With --renumber: keys between samples (1-24, default 1)")
        ->type_name("N");
    command->add_flag("--white-keys", options.whiteKeys, "With --renumber: count over the white keys only");
    command->add_option("--reset-all", options.resetAll, "Give every sample the root key NOTE")
        ->type_name("NOTE");
    command->add_flag("--auto-tune", options.autoTune,
                      "Set root key and fine tune of every sample from its detected pitch");
    command->add_flag("--auto-map", options.autoMap, "Lay out key ranges around the root keys");
}

// The first problem found is returned, and conflicts come before wrong values: --step 30 without
// --renumber is answered with the missing --renumber, not with the range.
std::string ListOptionsError(const CliListOptions& options) {
    int note = 0;
    if (!options.renumber.empty() && !options.resetAll.empty())
        return "--renumber and --reset-all both set every root key; give one of them";
    if (options.autoTune && (!options.renumber.empty() || !options.resetAll.empty()))
        return std::string("--auto-tune sets every root key from the detected pitch, and ") +
               (options.renumber.empty() ? "--reset-all" : "--renumber") + " sets them too; give one of them";
    // A step that differs from the default is the only sign that --step was given, so "--step 1"
    // on its own passes.
    if (options.renumber.empty() && (options.whiteKeys || options.step != 1))
        return "--step and --white-keys count from the note of --renumber; give --renumber NOTE too";
    if (options.step < 1 || options.step > 24) return "--step must lie between 1 and 24";
    if (!options.renumber.empty() && !ParseNote(options.renumber, note))
        return "--renumber \"" + options.renumber +
               "\" is not a key: give 0 to 127 or a note name such as C3";
    if (!options.resetAll.empty() && !ParseNote(options.resetAll, note))
        return "--reset-all \"" + options.resetAll +
               "\" is not a key: give 0 to 127 or a note name such as C3";
    return {};
}

// After the check at most one of renumbering, resetting and auto-tuning is active, so none
// overwrites the root keys of another.
void ApplyListOptions(const CliListOptions& options, CSampleList& list) {
    int note = 0;
    if (!options.renumber.empty() && ParseNote(options.renumber, note))
        Renumber(list, note, options.step, options.whiteKeys);
    if (!options.resetAll.empty() && ParseNote(options.resetAll, note)) ResetAll(list, note);
    if (options.autoTune) {
        AutoTuneAll(list);
        list.RebuildRows();
    }
    // This comes last because the ranges are laid around the root keys, which the steps above may
    // still change.
    if (options.autoMap) OnAutoMap(list);
}
