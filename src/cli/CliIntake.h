#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliResult.h"
#include "instrument/InstrumentOptions.h"

class CSampleList;
class CancelToken;
struct SampleEntry;

// The files named on the command line, read into the transfer list as the page's file intake does.
struct IntakeReport {
    // Each file named (or found in a folder named) that gave no entry: missing, unreadable, not
    // converted, an instrument's region that could not be read, an empty folder.
    std::vector<CliProblem> problems;
    std::vector<std::string> notes; // what an instrument file held that the sampler cannot
};

// Files are added in the order given; a folder adds its .wav files (any case) sorted by name, or every
// audio file the converter reads when `anyAudio`. An .sfz or .sf2 file adds its regions. The sound files
// go to the list in runs (one AddFiles for all the files between two instruments). `whySkipped` may
// explain a file that gave no entry. Once `cancel` is set no further file is taken.
IntakeReport AddPaths(CSampleList& list, const std::vector<std::string>& paths, bool anyAudio = false,
                      const std::function<std::string(const std::string&)>& whySkipped = {},
                      const CancelToken* cancel = nullptr, const InstrumentOptions& instrument = {});

// Why the sampler would not take the entry ("" when it is valid).
std::string InvalidReason(const SampleEntry& entry);

// One line per entry: number, name, format, length, root key, fine tune, validity.
std::string EntryLine(const SampleEntry& entry);

// Whether send takes the list as it is, in the CLI's words: "Ready to send: 2 of 2 sample(s), 0.34 MB",
// "Not ready to send: 1 of 3 sample(s) cannot go to the sampler" or "Nothing to send".
std::string ListReadyLine(const CSampleList& list);

// A key as a number 0..127 or a note name ("C3", "c#-2"); false when it is neither.
bool ParseNote(const std::string& text, int& key);
