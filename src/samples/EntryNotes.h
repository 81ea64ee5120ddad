#pragma once

#include <string>

struct SampleEntry;

// What the user should know about an entry that was read, in one sentence part per fact, joined by "; ":
// audio cut short, a loop that does not fit, a loop moved to the last frame, a loop sent forward that the
// file names otherwise. "" when there is nothing to say. The CLI, the list's tooltips and the desktop
// program say the same.
std::string ReadNote(const SampleEntry& entry);

// "the data chunk claims 3496 bytes more than the file holds (the file is cut short); only the audio up
// to its end is read", or "" for a whole file.
std::string CutShortNote(const SampleEntry& entry);
