#include "cli/CliVerbosity.h"

namespace {
bool g_quiet = false;
} // namespace

void SetCliQuiet(bool quiet) {
    g_quiet = quiet;
}

bool CliQuiet() {
    return g_quiet;
}
