#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliMidi.h"
#include "cli/CliSession.h"

// receive --midi: each panel number by SDS dump request (line number - 1) into "NNN.wav" in folder,
// through the received-file writer (complete or not there). Returns the exit status.
int ReceiveOverSds(const CliSessionOptions& sessionOptions, const CliMidiOptions& midi,
                   const std::vector<uint32_t>& numbers, const std::string& folder, bool overwrite,
                   bool json);
