#pragma once

#include "cli/CliCancel.h"

// First thing in main, before any other thread starts. POSIX: blocks Ctrl-C, SIGTERM and SIGHUP and takes
// them on a thread of their own (CliSignals.cpp). Windows: Ctrl-C and Ctrl-Break go to a console control
// handler (CliSignalsWindows.cpp), which Windows runs on a thread of its own.
void StartCliSignalThread();
