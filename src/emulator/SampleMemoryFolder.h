#pragma once

#include <string>
#include <vector>

#include "emulator/EmulatedSample.h"

// Reads a folder that WriteSampleDump wrote (DIR/manifest.json and its WAV files) back into samples,
// so that an emulated sampler can start with what an earlier run left in it. Every field and file is
// checked: a file name must name a file in DIR itself, the WAV must be 16-bit PCM with the manifest's
// channels. False with a sentence in error (samples left empty).
bool LoadSampleDump(const std::string& dir, std::vector<EmulatedSample>& samples, std::string& error);

// Writes the sampler's memory to DIR in the same form (samples in number order), then removes the WAV
// files that the folder's previous manifest listed and the new one does not (deleted samples).
bool SaveSampleMemory(std::vector<EmulatedSample> samples, const std::string& dir, std::string& error);
