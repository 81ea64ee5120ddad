#pragma once

#include <csignal>

class CancelToken;

// Ctrl-C, SIGTERM and SIGHUP are blocked in every thread and taken by a thread of their own, so no
// signal ever interrupts an SG_IO call (the kernel would issue the command again on restart).

// The signal thread's name, as /proc/PID/task/TID/comm shows it.
inline constexpr const char* kCliSignalThreadName = "kestrova-signal";

// First thing in main, before any other thread starts: blocks the signals and starts their thread.
void StartCliSignalThread();

// From this call on, the first of those signals cancels CliCancelToken() and the second ends the
// program at once; before it, the first one ends the program at once (nothing is there to stop).
void ArmCliCancel();

// The process's one token: a long operation looks at it between SCSI commands.
CancelToken& CliCancelToken();

// SIGINT, SIGTERM and SIGHUP.
sigset_t CliCancelSignals();
