#pragma once

#include "cli/CliCancel.h"

// First thing in main, before any other thread starts. POSIX: blocks the signals below and starts their
// thread (CliSignals.cpp). Windows: Ctrl-C and Ctrl-Break go to a console control handler
// (CliSignalsWindows.cpp), which Windows runs on a thread of its own.
void StartCliSignalThread();

#if !defined(_WIN32)

#include <csignal>

// POSIX: Ctrl-C, SIGTERM and SIGHUP are blocked in every thread and taken by a thread of their own, so no
// signal ever interrupts an SG_IO call (the kernel would issue the command again on restart).

// The signal thread's name, as /proc/PID/task/TID/comm shows it.
inline constexpr const char* kCliSignalThreadName = "kestrova-signal";

// SIGINT, SIGTERM and SIGHUP.
sigset_t CliCancelSignals();

#endif
