#pragma once

#include <string>

#include "samples/SampleEntry.h"

// Why the sampler cannot take an entry, from what its file said ("24 bits (16 needed), 96000 Hz (2000 to
// 48001 needed)"); "" for a valid entry.
std::string WhyInvalid(const SampleEntry& entry);
