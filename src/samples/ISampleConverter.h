#pragma once

#include <string>

struct SampleEntry;

// A 16-bit WAV made from a file the sampler cannot take as it is.
struct ConvertedSample {
    std::string m_strFile;       // the converted file, sent in place of the source
    std::string m_strFrom;       // "24-bit 96 kHz FLAC"
    std::string m_strTo;         // "16-bit 48 kHz stereo"
    std::string m_strSourceBits; // "24", "32f", "mp3"
    // When the file needed converting and could not be: why, for a person ("cannot be sent: it has 6
    // channels ...; choose a mix-down to send it"). The entry's reason then, not the format rules.
    std::string m_strWhyNot;
    bool m_bUnreadable = false; // the converter could not read the file at all
};

// How the list has files converted on the way in without knowing the audio libraries.
class ISampleConverter {
  public:
    virtual ~ISampleConverter() = default;
    // `wave` is the entry as Kestrova's own WAV reader built it, or nullptr when that reader cannot read
    // the file. true: `out` names the file to send instead. false: nothing to convert, or the conversion
    // failed (the converter keeps the message for the caller to show).
    virtual bool Convert(const std::string& path, const SampleEntry* wave, ConvertedSample& out) = 0;
};
