#include "cli/CliCancel.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "base/CancelToken.h"

namespace {

std::atomic<bool> g_armed{false};
std::mutex g_noteMutex;
std::string g_note;

} // namespace

CancelToken& CliCancelToken() {
    static CancelToken token;
    return token;
}

void ArmCliCancel() {
    g_armed.store(true);
}

bool CliCancelArmed() {
    return g_armed.load();
}

void SetCliEndNote(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_noteMutex);
    g_note = text;
}

void PrintCliEndNote() {
    std::lock_guard<std::mutex> lock(g_noteMutex);
    if (g_note.empty()) return;
    std::fprintf(stderr, "\n%s\n", g_note.c_str());
    std::fflush(stderr);
}
