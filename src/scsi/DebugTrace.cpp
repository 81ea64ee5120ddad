/*
 * Sends debug text to standard error while a flag is on, and to an optional sink whatever the flag
 * says. One mutex guards the sink and the output, so texts from several threads do not mix; the
 * flag is a separate atomic.
 */
#include "scsi/DebugTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex& TraceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

} // namespace

namespace {

std::atomic<bool>& Enabled() {
    static std::atomic<bool> enabled = [] {
        const char* value = std::getenv("KESTROVA_DEBUG");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

} // namespace

bool DebugTraceEnabled() {
    return Enabled().load(std::memory_order_relaxed);
}

void EnableDebugTrace() {
    Enabled().store(true, std::memory_order_relaxed);
}

void DebugTrace(std::string_view text) {
    std::lock_guard<std::mutex> lock(TraceMutex());
    // The sink runs with the mutex held, so it must not trace or set a sink itself.
    if (Sink()) Sink()(text);
    if (DebugTraceEnabled()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

void DebugTracef(const char* format, ...) {
    // With no listener the formatting is skipped. The lock ends with this block because DebugTrace
    // takes the same non-recursive mutex.
    if (!DebugTraceEnabled()) {
        std::lock_guard<std::mutex> lock(TraceMutex());
        if (!Sink()) return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugTrace(text);
}

void SetDebugTraceSink(std::function<void(std::string_view)> sink) {
    std::lock_guard<std::mutex> lock(TraceMutex());
    Sink() = std::move(sink);
}
