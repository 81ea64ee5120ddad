#pragma once

#include <string>

#include "cli/CliForward.h"

class CSampleList;

// What the Sample Transfer page's buttons do to the list before it is sent or saved.
struct CliListOptions {
    std::string renumber;
    int step = 1;
    bool whiteKeys = false;
    std::string resetAll;
    bool autoMap = false;
    bool autoTune = false;
};

// --renumber, --step, --white-keys, --reset-all, --auto-tune, --auto-map.
void AddListOptions(CLI::App* command, CliListOptions& options);

// Options that cannot apply together, and values that are no key: a usage error, found before anything is
// read. Empty when the options are fine.
std::string ListOptionsError(const CliListOptions& options);

// Root keys and key ranges, in the order the page's buttons would be used (the options were checked).
void ApplyListOptions(const CliListOptions& options, CSampleList& list);
