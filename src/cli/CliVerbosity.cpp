/*
 * Holds the process-wide quiet flag and picks the stream for notes by it at each call.
 */
#include "cli/CliVerbosity.h"

#include <iostream>

namespace {
bool g_quiet = false;

// Takes everything and keeps nothing.
class NullBuffer : public std::streambuf {
  protected:
    // Any result but eof counts as success, so the stream never goes bad.
    int overflow(int c) override { return traits_type::not_eof(c); }
};
} // namespace

std::ostream& CliNotes() {
    static NullBuffer buffer;
    static std::ostream nowhere(&buffer);
    return g_quiet ? nowhere : std::cerr;
}

void SetCliQuiet(bool quiet) {
    g_quiet = quiet;
}

bool CliQuiet() {
    return g_quiet;
}
