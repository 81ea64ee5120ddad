#pragma once

#include <string>
#include <vector>

#include "probe/ProbeReport.h"

// A question that no document settles and only a real sampler answers, with what this probe found.
struct ProbeQuestion {
    std::string id;       // "smdi.loop-end", "midi.object-select-names"
    std::string question; // for people
    std::string answer;   // what was measured, or "not measured"
};

inline constexpr const char* kProbeNotMeasured = "not measured";

// Every open question about the SCSI (SMDI) side and the MIDI side, answered from the report where it can.
std::vector<ProbeQuestion> ProbeQuestions(const ProbeReport& report);
