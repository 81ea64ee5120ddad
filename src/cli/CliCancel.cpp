/*
 * One flag and one token, built on first use, serve the whole process; nothing here disarms the
 * flag again.
 */
#include "cli/CliCancel.h"

#include <atomic>

#include "base/CancelToken.h"

namespace {

std::atomic<bool> g_armed{false};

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
