#pragma once

// -q/--quiet: only results and errors; no progress, no lines for people.
void SetCliQuiet(bool quiet);
bool CliQuiet();
