#pragma once

#include <ostream>

// -q/--quiet: only results and errors; no progress, no lines for people.
void SetCliQuiet(bool quiet);
bool CliQuiet();

// Where a note for people goes: standard error, or nowhere under --quiet.
std::ostream& CliNotes();
