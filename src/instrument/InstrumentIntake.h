#pragma once

#include <string>
#include <vector>

#include "instrument/InstrumentOptions.h"
#include "instrument/InstrumentRegion.h"

class CSampleList;

// .sfz or .sf2, in any letter case.
bool IsSfzFileName(const std::string& path);
bool IsSoundFontFileName(const std::string& path);
bool IsInstrumentFileName(const std::string& path);

// What opening an instrument into the list did.
struct InstrumentIntake {
    int m_nAdded = 0;
    std::vector<std::string> m_problems; // "kit.sfz:12: what went wrong"
    std::vector<std::string> m_notes;
};

// Appends one entry per region, through the list's own intake (so files in other formats are converted),
// with the region's root key, fine tune, key range, loop and name. A region whose sample cannot be read is
// a problem; the other regions still come in. Each entry gets its row once, as AddFiles gives it.
InstrumentIntake AddInstrumentRegions(CSampleList& list, const InstrumentContent& content);

// Reads the .sfz or .sf2 file and adds its regions.
InstrumentIntake AddInstrument(CSampleList& list, const std::string& path, const InstrumentOptions& options);

// The file's content without the list: the SFZ reader or the SoundFont reader by the file's name.
InstrumentContent ReadInstrument(const std::string& path, const InstrumentOptions& options);
