#pragma once

#include <cstdio>

// Puts what the stream wrote on the disk itself, so that a written file is whole after a power cut.
// The stream must be flushed first. false when the system refuses.
bool FlushToDisk(std::FILE* file);
