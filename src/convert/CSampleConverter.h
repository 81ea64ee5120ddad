#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "convert/ConvertCache.h"
#include "convert/ConvertSettings.h"
#include "convert/FileConversion.h"
#include "samples/ISampleConverter.h"

class CancelToken;

// What became of one file handed to the converter.
struct ConversionResult {
    bool m_bNeeded = false;    // the sampler cannot take the file as it is
    bool m_bConverted = false; // m_sample names the file to send
    bool m_bCancelled = false;
    ConversionError m_eError = ConversionError::None; // why not, when the file needed converting
    ConversionAdvice m_eAdvice = ConversionAdvice::None;
    ConvertedSample m_sample;
    std::string m_strProblem;      // "" unless the file needed converting and could not be
    ConversionWarnings m_warnings; // what the conversion changed that the user should hear of
};

// A file that could not be converted: the text without the file name, and what to do.
struct ConversionProblem {
    std::string m_strPath;
    std::string m_strProblem;
    ConversionAdvice m_eAdvice = ConversionAdvice::None;
};

// A file that was converted with something to say about it.
struct ConversionNotice {
    std::string m_strPath;
    ConversionWarnings m_warnings;
};

// The list's side of a conversion: the converted file, or why the entry stays invalid; false when the
// file was not converted.
bool TakeConversion(const ConversionResult& result, ConvertedSample& out);

// Converts files the sampler cannot take into 16-bit WAV files in the cache, for the list.
// Prepare may run on a worker thread while the list lives on another; Convert then finds the result.
class CSampleConverter : public ISampleConverter {
  public:
    CSampleConverter(const ConvertSettings& settings, CConvertCache& cache);

    void SetSettings(const ConvertSettings& settings);
    ConvertSettings Settings() const;

    // Whether the file must be converted, given what Kestrova's own reader made of it (nullptr: unreadable).
    bool NeedsConversion(const SampleEntry* wave) const;
    // Converts one file (or finds it in the cache) and keeps the result for Convert.
    ConversionResult Prepare(const std::string& path, const CancelToken* cancel = nullptr,
                             const ConversionProgress& progress = {});
    // Results kept by Prepare are dropped.
    void ForgetPrepared();

    bool Convert(const std::string& path, const SampleEntry* wave, ConvertedSample& out) override;

    // "path: what went wrong" for every file since the last call, without advice.
    std::vector<std::string> TakeProblems();
    // The same, with the advice for the caller to word.
    std::vector<ConversionProblem> TakeProblemDetails();
    // The files converted with warnings since the last call.
    std::vector<ConversionNotice> TakeNotices();
    // The result of the last Prepare or Convert of this path (m_bNeeded false when there was none).
    ConversionResult LastResult(const std::string& path) const;

  private:
    ConversionResult Run(const std::string& path, const SampleEntry* wave, const CancelToken* cancel,
                         const ConversionProgress& progress);

    mutable std::mutex m_mutex;
    ConvertSettings m_settings;
    CConvertCache& m_cache;
    std::map<std::string, ConversionResult> m_prepared;
    std::map<std::string, ConversionResult> m_last;
    std::vector<ConversionProblem> m_problems;
    std::vector<ConversionNotice> m_notices;
};
