/*
 * Writes scan messages to standard error when the environment asks for them.
 */
#include "scsi/ScsiTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool TraceEnabled() {
    // Read once, at the first trace call; later changes to the environment have no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("KESTROVA_DEBUG");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

} // namespace

void ScsiTrace(std::string_view text) {
    if (!TraceEnabled()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void ScsiTracef(const char* format, ...) {
    if (!TraceEnabled()) return;
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 255 characters, losing any final newline.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ScsiTrace(text);
}
