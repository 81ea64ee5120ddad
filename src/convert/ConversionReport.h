#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why a conversion gave no file; callers decide on this, the words are for people.
enum class ConversionError {
    None,
    Unreadable,     // neither reader knows the file
    NotSendable,    // the plan refuses it: rate, channels, layout, size
    ReadFailed,     // the audio cannot be read to its end
    WriteFailed,    // the converted file cannot be written (disk full, no permission)
    ResampleFailed, // the resampler refused
    Cancelled,
    SourceChanged, // the file changed while it was converted
    CacheFailed,   // the cache folder cannot be made or the file cannot be put there
};

// What the user can do about a refusal; the CLI names its option, the desktop program its control.
enum class ConversionAdvice {
    None,
    ChooseMixDown,        // more than two channels: choose a mix-down
    ChooseAverageMixDown, // no layout: choose the mix-down that takes every channel alike
    FreeCacheSpace,       // the cache folder is full or not writable
};

// What a finished conversion changed that the user should hear of.
struct ConversionWarnings {
    uint64_t m_nDeclaredFrames = 0; // frames the data chunk declares, when more than the file holds
    uint64_t m_nPresentFrames = 0;  // frames the file holds then
    uint64_t m_nClipped = 0;        // samples above full scale, clipped to it
    uint64_t m_nSamples = 0;        // samples written, for "N of M"
    uint64_t m_nNonFinite = 0;      // NaN or infinite samples, replaced by silence
    double m_dNormaliseDb = 0.0;    // < 0: the level was lowered by this much so that nothing clips

    bool Any() const {
        return m_nDeclaredFrames > m_nPresentFrames || m_nClipped || m_nNonFinite || m_dNormaliseDb < 0.0;
    }
    bool operator==(const ConversionWarnings&) const = default;
};

// One sentence per warning, without the file name and without advice that names a program's controls.
std::vector<std::string> WarningTexts(const ConversionWarnings& warnings);
