#pragma once

#include <string>
#include <vector>

#include "emulator/EmulatedSample.h"

// Writes each sample as DIR/sample-NNN.wav (the one WAV writer's form: 16-bit PCM, smpl with root key,
// fine tune and the loop when forward-looped, and the sample's name) and DIR/manifest.json:
//   {"samples": [{"number", "name", "bits", "channels", "period", "length", "frames", "loop_start",
//                 "loop_end", "loop_control", "pitch", "fraction", "file"}, ...]} in the order given.
// Each file is written under a temporary name, flushed to the disk and renamed, the manifest last, so a
// kill leaves every file whole. Creates DIR when missing. False with a sentence in error; files already
// written stay.
bool WriteSampleDump(const std::vector<EmulatedSample>& samples, const std::string& dir, std::string& error);

// The WAV file bytes of one sample.
std::vector<uint8_t> BuildSampleWave(const EmulatedSample& sample);
