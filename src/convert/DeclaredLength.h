#pragma once

#include <cstdint>
#include <string>

// The frames that the header of a PCM WAV file (data chunk size over the fmt block size), an AIFF file
// (the COMM chunk's frame count) or a FLAC file (the STREAMINFO total) declares, read from the header
// itself: libsndfile shortens its frame count to what is present, which hides a file that was cut short.
// 0 when the file is none of these, or declares nothing usable (a data size of 0 or 0xFFFFFFFF, as
// recorders leave it while they record).
uint64_t DeclaredFrames(const std::string& path);
