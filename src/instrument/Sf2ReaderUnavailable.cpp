#include "instrument/Sf2Reader.h"

#include "base/Utf8Path.h"

// The Windows cross-build reads no SoundFont banks (their 24-bit data needs libsndfile): they are refused
// with a reason.
SoundFontListing ListSoundFontPresets(const std::string&) {
    SoundFontListing listing;
    listing.m_strError =
        "this build reads no SoundFont 2 banks; save the preset as SFZ with the Linux build and open that";
    return listing;
}

InstrumentContent ReadSoundFontPreset(const std::string& path, const InstrumentOptions&) {
    InstrumentContent content;
    content.m_problems.push_back(
        Utf8FromPath(PathFromUtf8(path).filename()) +
        ": this build reads no SoundFont 2 banks; save the preset as SFZ with the Linux build "
        "and open that");
    return content;
}
