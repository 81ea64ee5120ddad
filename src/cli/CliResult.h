#pragma once

#include <cstdint>
#include <string>

struct BatchResult;
struct SamplerResult;

// How a command ended, as every document gives it ("outcome").
enum class CliOutcome {
    Completed, // everything the command was asked to do was done
    Partial,   // some of it was done, the rest is named in problems[]
    Cancelled, // Ctrl-C, SIGTERM or SIGHUP
    Failed,    // the sampler, the bus or a file stopped it
    Refused,   // nothing was sent: no sampler, the sampler in use, a list the sampler cannot take
    Usage,     // the arguments: nothing was read or sent
};

// One thing the command was asked for and did not do: a file named that is missing, unreadable or
// refused, a number that holds no sample. `code` is for scripts ("missing", "unreadable", "invalid" ...).
struct CliProblem {
    std::string path; // "" where no file is concerned
    std::string code;
    std::string message;
    uint32_t number = 0; // the sample number concerned, 0 for none
};

// "completed", "partial", "cancelled", "failed", "refused" or "usage".
const char* CliOutcomeName(CliOutcome outcome);

// The end of a command for scripts and people. `error` and `advice` are codes (always set unless the
// outcome is Completed); `message` and `adviceText` are the words.
struct CliResult {
    CliOutcome outcome = CliOutcome::Completed;
    std::string error;
    std::string advice;
    std::string message;
    std::string adviceText;
    uint32_t code = 0;                        // the SMDI reply that stopped it, when one did
    uint16_t rejection = 0, rejectionSub = 0; // of a Message Reject

    bool Completed() const { return outcome == CliOutcome::Completed; }
    // 0, 1, 2 or 130, as the exit status table says.
    int ExitStatus() const;
};

// The core's one table of results (conversation/SamplerResult.h) as the CLI's outcome, error and advice
// codes and the advice's words.
CliResult CliResultFromBatch(const BatchResult& batch);
CliResult CliResultFromSampler(const SamplerResult& result);

// A result made here: the error and advice codes given, the advice's words looked up.
CliResult CliFailure(CliOutcome outcome, const std::string& error, const std::string& message,
                     const std::string& advice);
CliResult CliUsage(const std::string& message);

// The CLI's words for an advice code: the table's own advice in CliAdviceText's words, the CLI's others
// here ("" for an unknown code).
std::string CliAdviceWords(const std::string& advice);
