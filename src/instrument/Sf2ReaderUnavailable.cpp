#include "instrument/Sf2Reader.h"

#include "base/Utf8Path.h"

// The Windows cross-build has no libgig: SoundFont banks are refused with a reason.
SoundFontListing ListSoundFontPresets(const std::string&) {
    SoundFontListing listing;
    listing.m_strError = "this build reads no SoundFont 2 banks (it was made without libgig)";
    return listing;
}

InstrumentContent ReadSoundFontPreset(const std::string& path, const InstrumentOptions&) {
    InstrumentContent content;
    content.m_problems.push_back(Utf8FromPath(PathFromUtf8(path).filename()) +
                                 ": this build reads no SoundFont 2 banks (it was made without libgig)");
    return content;
}
