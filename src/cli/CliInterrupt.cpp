#include <csignal>

#include "cli/CliTransferHost.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
    // A second Ctrl-C is not caught: the program ends at once.
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

void CliTransferHost::InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
}

bool CliTransferHost::Interrupted() {
    return g_interrupted != 0;
}
