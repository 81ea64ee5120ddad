#pragma once

#include <string>

class CancelToken;

// The process's one cancel token: Ctrl-C and the signals that end a program press it (from a thread or a
// console handler of their own), and a long operation looks at it between SCSI commands.
CancelToken& CliCancelToken();

// From this call on, the first such signal cancels CliCancelToken() and the second ends the program at
// once; before it, the first one ends the program at once (nothing is there to stop).
void ArmCliCancel();
bool CliCancelArmed();

// What a second signal, which ends the program at once, leaves to be said on standard error (for example
// that a request already sent may have been carried out); empty for nothing.
void SetCliEndNote(const std::string& text);
// Prints that note (the signal handlers call it just before they end the program).
void PrintCliEndNote();
