#pragma once

#include <string>

#include "instrument/InstrumentOptions.h"
#include "instrument/InstrumentRegion.h"
#include "instrument/SfzParser.h"

// The regions of an SFZ file as the list can take them, with sample paths made whole from the file's
// folder and <control> default_path; `folder` is the folder of the .sfz file.
InstrumentContent ReadSfzRegions(const SfzDocument& document, const std::string& name,
                                 const std::string& folder, const InstrumentOptions& options);

// ParseSfzFile and ReadSfzRegions.
InstrumentContent ReadSfzFile(const std::string& path, const InstrumentOptions& options);
