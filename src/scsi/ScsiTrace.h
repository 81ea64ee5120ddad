#pragma once

#include <string_view>

// Debug log of the bus scan (adapters and devices found). Off unless the environment holds
// KESTROVA_DEBUG=1; then every line goes to standard error.
void ScsiTrace(std::string_view text);
#if defined(__GNUC__)
void ScsiTracef(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
void ScsiTracef(const char* format, ...);
#endif
