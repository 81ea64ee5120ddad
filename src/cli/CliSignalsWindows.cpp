#include <windows.h>

#include "base/CancelToken.h"
#include "cli/CliSignals.h"

namespace {

// Runs on a thread that Windows starts for the event.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // Before a long operation, or at the second press: left to Windows, which ends the program at once.
    if (CliCancelArmed() && CliCancelToken().IsCancelled()) PrintCliEndNote();
    if (!CliCancelArmed() || CliCancelToken().IsCancelled()) return FALSE;
    CliCancelToken().Cancel();
    return TRUE;
}

} // namespace

void StartCliSignalThread() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}
