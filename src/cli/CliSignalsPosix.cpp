#include "cli/CliSignals.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

#include "base/CancelToken.h"

namespace {

// POSIX: Ctrl-C, SIGTERM and SIGHUP are blocked in every thread and taken by a thread of their own, so no
// signal ever interrupts an SG_IO call (the kernel would issue the command again on restart).

// The signal thread's name, as /proc/PID/task/TID/comm shows it.
constexpr const char* kCliSignalThreadName = "kestrova-signal";

// SIGINT, SIGTERM and SIGHUP.
sigset_t CliCancelSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// Puts the default action back and delivers the signal to this thread alone, which ends the process
// with the signal's own status, as a shell expects.
[[noreturn]] void EndWith(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    std::_Exit(128 + signal);
}

void TakeSignals(sigset_t signals) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        if (CliCancelArmed() && CliCancelToken().IsCancelled()) PrintCliEndNote();
        if (!CliCancelArmed() || CliCancelToken().IsCancelled()) EndWith(signal);
        CliCancelToken().Cancel();
    }
}

} // namespace

void StartCliSignalThread() {
    sigset_t signals = CliCancelSignals();
    // Every thread started later inherits this mask.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread thread(TakeSignals, signals);
    // The one thread whose mask the kernel lifts while it waits: named so that it can be told apart.
    pthread_setname_np(thread.native_handle(), kCliSignalThreadName);
    thread.detach();
}
