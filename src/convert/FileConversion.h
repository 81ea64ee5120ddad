#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "convert/ConversionPlan.h"
#include "convert/ConversionReport.h"
#include "convert/ConvertSettings.h"
#include "convert/SourceFormat.h"

class CancelToken;

// What libsndfile makes of a file and what a conversion would make of it, without converting.
struct ConversionProbe {
    bool m_bReadable = false;
    std::string m_strError; // libsndfile's text when the file cannot be read
    SourceFormat m_source;
    ConversionPlan m_plan;
};

ConversionProbe ProbeConversion(const std::string& path, const ConvertSettings& settings);

struct ConversionOutcome {
    bool m_bDone = false;
    bool m_bCancelled = false;
    ConversionError m_eError = ConversionError::None;
    std::string m_strProblem; // for a person, without the file name
    ConversionWarnings m_warnings;
    SourceFormat m_source;
    ConversionPlan m_plan;
    uint64_t m_nFramesWritten = 0;
};

// Called now and then with the source frames read so far and the source's frame count (0 when the
// length is not known before the end).
using ConversionProgress = std::function<void(uint64_t done, uint64_t total)>;

// Converts `source` into a 16-bit WAV at `target`. On any failure or cancel `target` is removed, so no
// part of a file is ever left there.
ConversionOutcome ConvertToWave16(const std::string& source, const std::string& target,
                                  const ConvertSettings& settings, const CancelToken* cancel = nullptr,
                                  const ConversionProgress& progress = {});
