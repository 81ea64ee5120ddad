#pragma once

#include <string>

#include "probe/ProbeReport.h"
#include "probe/SamplerProbe.h"

// The probe's one write: a short test tone to report.writeNumber, which the listing in report must show
// empty (refused otherwise, naming what is there); read back and compared (header, name, loop, pitch,
// audio bit for bit), sent again at each of the pauses and timed, then deleted and checked gone. Whatever
// stops it, the test sample is deleted again, or report.leftBehind says which number still holds it.
void ProbeWriteTestTone(IScsiPortHolder& ports, CSamplerSearch& search, const ProbeOptions& options,
                        const std::string& folder, const ProbeProgress& progress, const CancelToken& cancel,
                        ProbeReport& report);

// The tone: its frames, rate, loop and the rest, as it is written to the file that is sent.
struct ProbeTone {
    uint32_t rate = 22050;
    std::vector<int16_t> frames;               // mono
    uint32_t loopStart = 1000, loopEnd = 5999; // the loop's first and last frame
    int rootKey = 69;
    int fineCents = 12; // what the sampler applies
    std::string name = "Kestrova probe";
};
ProbeTone MakeProbeTone();
