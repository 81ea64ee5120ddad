#pragma once

#include <cstdint>
#include <string>

// The bytes of audio that the data chunk of a WAV file (or the SSND chunk of an AIFF file) declares, read
// from the header itself: libsndfile shortens its frame count to what is present, which hides a file that
// was cut short. 0 when the file is neither or has no such chunk.
uint64_t DeclaredAudioBytes(const std::string& path);
