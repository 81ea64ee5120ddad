#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/CancelToken.h"
#include "cli/CliDocument.h"
#include "cli/CliForward.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "memory/SamplerMemoryResult.h"
#include "scsi/ScsiWaitHooks.h"

struct MemoryCommandOptions {
    CliSessionOptions session;
    bool json = false;
};

// --emulate, --device ... and --json for list, receive, delete and rename.
void AddMemoryCommandOptions(CLI::App* command, MemoryCommandOptions& options);

// What list, receive, delete and rename share: the session with the identified sampler, Ctrl-C as
// Cancel (also while the sampler answers Wait), a progress bar on a terminal, and the end: the
// emulated memory kept, the JSON object or the text, and the exit status (0 only when everything
// asked for was done, 1 failure, 130 cancelled).
class CliMemoryRun {
  public:
    CliMemoryRun(const char* command, const MemoryCommandOptions& options);

    // Opens the bus and identifies the sampler; false after printing why (then StartStatus(): 1, or 130
    // when Ctrl-C stopped the wait for the memory folder).
    bool Start();
    int StartStatus() const { return m_startStatus; }
    CScsiPort& Port();
    CSamplerSearch& Search() { return m_session.Search(); }
    CliSession& Session() { return m_session; }
    // The process's token: Ctrl-C and the signals that end a program press it.
    const CancelToken& Cancel() const;
    // The progress callback: a bar on standard error when it is a terminal ("what" names the work, e.g.
    // "receiving").
    MemoryProgress Progress(const std::string& what);
    // Prints a result line (to stderr under --json, so that stdout holds the JSON alone).
    std::ostream& Out();
    // For commands that change the sampler: the lines of Out() wait until Finish has kept the emulated
    // memory, and go when it could not be kept (what they claim did not last). A command that does not
    // call it only reads: a damaged sample in the memory folder makes it fail.
    void HoldResultLines() { m_hold = m_changes = true; }
    // Prints a note for people on stderr (nothing under --quiet).
    std::ostream& Note();

    // An error before anything was asked of the sampler: the result on standard error and in the
    // document under --json; returns its exit status.
    int Fail(const CliResult& result);
    // Arguments that no sampler can take: the error (and the document under --json), status 2.
    int UsageError(const std::string& error);
    // Keeps the emulated memory, prints the result (the document or the message) and returns the exit
    // status. The problems of the document make a completed result partial; `done` (the numbers done,
    // -1 when not counted) of 0 makes a partial one failed.
    int Finish(const SamplerResult& result, int done = -1);

    // The command's own keys go in here; the result's keys are set by Fail and Finish.
    CliDocument m_json;

  private:
    void EndBar();
    void Draw();

    std::string m_command;
    const MemoryCommandOptions& m_options;
    CliSession m_session;
    std::FILE* m_progressOut;
    bool m_terminal;
    bool m_barDrawn = false;
    std::string m_what;       // the work the bar shows; empty before the first report
    OperationProgress m_last; // what the bar shows
    bool m_waiting = false;   // the sampler answered Wait since the last report
    bool m_hold = false;
    bool m_changes = false; // the command changes the sampler (HoldResultLines)
    int m_startStatus = 1;
    std::ostringstream m_held;               // the result lines held back
    std::unique_ptr<CScsiWaitHooks> m_hooks; // the bar's Wait sleep while the command runs
};
