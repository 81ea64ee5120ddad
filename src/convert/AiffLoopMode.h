#pragma once

#include <string>

// The play mode of an AIFF file's sustain loop as its INST chunk holds it (0 none, 1 forward, 2
// forward/backward), read from the file itself: libsndfile reports forward/backward as forward. -1 when
// the file is no AIFF file or has no INST chunk.
int AiffSustainPlayMode(const std::string& path);
