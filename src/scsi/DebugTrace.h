#pragma once

#include <functional>
#include <string_view>

// The debug log (adapters and devices the scan finds, SMDI reply names, packet numbers). Off unless the
// environment holds KESTROVA_DEBUG=1; then every line goes to standard error.

// True when tracing is on (the environment is read once).
bool DebugTraceEnabled();
// Turns tracing on for the rest of the run (kestrova-cli --verbose), whatever the environment says.
void EnableDebugTrace();
// Writes text as it stands (the callers end their lines with "\n").
void DebugTrace(std::string_view text);
// printf-style form of DebugTrace.
#if defined(__GNUC__)
void DebugTracef(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
void DebugTracef(const char* format, ...);
#endif

// For tests: every traced text also goes to sink (whether tracing is on or not); an empty function removes
// it.
void SetDebugTraceSink(std::function<void(std::string_view)> sink);
