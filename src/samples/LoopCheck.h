#pragma once

#include <string>

struct SampleEntry;

// A loop read from the file that cannot lie inside the sample: its end past the last frame of the audio
// (the zero tail does not count) or its start after its end. The loop is still sent as read; the list
// marks it so the user can mend the file first.
bool LoopDoesNotFit(const SampleEntry& entry);

// "loop 10 to 5000 does not fit the sample of 4000 frames", or "" when the loop fits or there is none.
std::string LoopProblem(const SampleEntry& entry);

// "ping-pong loop sent as a forward loop" (backward, or a type of the file maker's own, alike): the
// sampler plays forward loops only. "" for a forward loop or none.
std::string LoopTypeNote(const SampleEntry& entry);

// "loop 10 to 5000 ran past the end of the sample of 300 frames; it ends at the end (10 to 300)", or ""
// when the file's loop was not moved.
std::string LoopClampNote(const SampleEntry& entry);
