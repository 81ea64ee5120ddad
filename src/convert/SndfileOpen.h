#pragma once

#include <string>

#include <sndfile.h>

// sf_open for reading with a UTF-8 name: on Windows the narrow name would go through the ANSI code page.
SNDFILE* OpenSndfileForReading(const std::string& path, SF_INFO& info);
// sf_close for a file of OpenSndfileForReading, and what it opened with it.
void CloseSndfile(SNDFILE* file);
