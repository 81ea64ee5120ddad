#include <atomic>

#include <windows.h>

#include "cli/CliTransferHost.h"
#include "scsi/CancelToken.h"

namespace {

CancelToken g_cancel;
std::atomic<int> g_presses{0};

// Runs on a thread that the console starts for the event.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // The first Ctrl-C cancels after the current packet; a second one is left to Windows, which ends
    // the program at once.
    if (g_presses.fetch_add(1) > 0) return FALSE;
    g_cancel.Cancel();
    return TRUE;
}

} // namespace

void CliTransferHost::InstallInterruptHandler() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool CliTransferHost::Interrupted() {
    return g_cancel.IsCancelled();
}
