#pragma once

#include <QString>

#include "memory/SamplerMemoryResult.h"

// A memory operation's message with what the user can do about it, in the desktop program's words
// ("Please search for the sampler in Preferences !").
QString MemoryResultText(const MemoryResult& result);
