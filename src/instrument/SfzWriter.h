#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "samples/SampleEntry.h"

// The entries as an SFZ instrument for a file at `sfzPath`: one <region> per entry in list order, the
// sample relative to the file's folder where it can be, pitch_keycenter, tune (the list's Fine: what
// playback applies), lokey, hikey, the loop and region_label. A converted entry names the file the sampler
// gets and keeps its source in a comment that ReadSfzFile understands. `comment` goes on top, one "//"
// line per line of it.
// `velocities`, when given, holds a lovel/hivel pair per entry in list order.
using SfzVelocities = std::vector<std::pair<int, int>>;
std::string SfzText(const std::list<SampleEntry>& entries, const std::string& sfzPath,
                    const std::string& comment = "", const SfzVelocities* velocities = nullptr);

// SfzText written to `sfzPath` as a whole or not at all, after the samples that only the conversion cache
// holds were written beside it (KitSamples.h), so that the kit opens the same once the cache is gone.
// false with a sentence in `error`.
bool SaveSfz(const std::list<SampleEntry>& entries, const std::string& sfzPath, std::string& error,
             const std::string& comment = "", const SfzVelocities* velocities = nullptr);
