#pragma once

#include <string>

#include "smdi/SmdiReplies.h"

// One sample of the sampler's memory as a line of the list's table (MemoryEntryJson gives its JSON).
std::string SampleHeaderLine(const SmdiSampleHeader& header);
std::string SampleHeaderTitle();
