#pragma once

#include <functional>
#include <string_view>

// The debug log of the SMDI exchanges (reply names, packet numbers). Off unless the environment holds
// KESTROVA_DEBUG=1; then every line goes to standard error.

// True when tracing is on (the environment is read once).
bool SmdiTraceEnabled();
// Writes text as it stands (the callers end their lines with "\n").
void SmdiTrace(std::string_view text);
// printf-style form of SmdiTrace.
#if defined(__GNUC__)
void SmdiTracef(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
void SmdiTracef(const char* format, ...);
#endif

// For tests: every traced text also goes to sink (whether tracing is on or not); an empty function removes
// it.
void SetSmdiTraceSink(std::function<void(std::string_view)> sink);
