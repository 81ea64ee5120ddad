#include "convert/CSampleConverter.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/Utf8Path.h"
#include "convert/FileChangeTime.h"
#include "convert/FileIdentity.h"
#include "samples/AudioFileNames.h"
#include "samples/CSampleList.h"
#include "samples/SampleEntry.h"

namespace fs = std::filesystem;

namespace {

// Unless ok is true, source may be filled only in part and must not be used for a key or a
// comparison.
struct FileStamp {
    bool ok = false;
    CacheSource source;
};

FileStamp Stamp(const std::string& path) {
    FileStamp stamp;
    std::error_code ec;
    const fs::path where = PathFromUtf8(path);
    const fs::path full = fs::weakly_canonical(fs::absolute(where, ec), ec);
    CacheSource& s = stamp.source;
    s.m_strPath = ec ? path : Utf8FromPath(full);
    s.m_nSize = fs::file_size(where, ec);
    if (ec) return stamp;
    s.m_nModified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        fs::last_write_time(where, ec).time_since_epoch())
                        .count();
    if (ec) return stamp;
    // Where no change time tells a rewrite with the modification time restored, the whole content does.
    stamp.ok = FileIdentity(path, s.m_nFileNumber, s.m_nChanged) &&
               CConvertCache::ContentHash(path, s.m_nContentHash, !FileSystemKeepsChangeTime(path));
    return stamp;
}

// The path is left out because both stamps come from the same one. The content hash can show a
// rewrite that kept size and times.
bool SameFile(const CacheSource& a, const CacheSource& b) {
    return a.m_nSize == b.m_nSize && a.m_nModified == b.m_nModified && a.m_nFileNumber == b.m_nFileNumber &&
           a.m_nChanged == b.m_nChanged && a.m_nContentHash == b.m_nContentHash;
}

} // namespace

CSampleConverter::CSampleConverter(const ConvertSettings& settings, CConvertCache& cache)
    : m_settings(settings), m_cache(cache) {}

void CSampleConverter::SetSettings(const ConvertSettings& settings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
    // Kept results were made under the old settings; without this Convert would go on handing them
    // out.
    m_prepared.clear();
}

ConvertSettings CSampleConverter::Settings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

// With a target rate of 44100 a valid 48000 Hz file is converted and a valid 44100 Hz one is not.
// With a target of 0 no valid file is.
bool CSampleConverter::NeedsConversion(const SampleEntry* wave) const {
    const ConvertSettings settings = Settings();
    if (!settings.m_bEnabled) return false;
    if (!wave || wave->m_bValid != 1) return true;
    // A chosen lower rate saves the sampler's memory for files it could take as they are, too.
    return settings.m_nTargetRate != 0 && wave->m_nSampleRate > settings.m_nTargetRate;
}

ConversionResult CSampleConverter::Prepare(const std::string& path, const CancelToken* cancel,
                                           const ConversionProgress& progress) {
    SampleEntry wave;
    wave.m_strPath = path;
    const bool readable = CSampleList::ReadWaveInfo(wave) != 0;
    ConversionResult result = Run(path, readable ? &wave : nullptr, cancel, progress);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A cancelled run is not kept, so a later Convert starts afresh. Results that say no
    // conversion is needed, or that it failed, are kept and spare a second attempt.
    if (!result.m_bCancelled) m_prepared[path] = result;
    return result;
}

void CSampleConverter::ForgetPrepared() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prepared.clear();
}

// The early returns and a cancelled run leave m_last, m_problems and m_notices alone; the other
// ways out go through fail or converted, which record the result.
ConversionResult CSampleConverter::Run(const std::string& path, const SampleEntry* wave,
                                       const CancelToken* cancel, const ConversionProgress& progress) {
    ConversionResult result;
    if (!NeedsConversion(wave)) return result;
    // Missing files, folders and pipes are the intake's to explain; a pipe would block the reader.
    std::error_code ec;
    if (!fs::is_regular_file(PathFromUtf8(path), ec)) return result;
    // This one copy serves the probe, the key and the conversion, so that a SetSettings in between
    // cannot file a result under settings it was not made with.
    const ConvertSettings settings = Settings();
    // Taken before the probe, so that a change at any later moment shows up in the second stamp.
    const FileStamp before = Stamp(path);
    // Takes the mutex itself, so it must not be called with the mutex held. A quiet failure still
    // reaches m_last.
    auto fail = [&](ConversionError error, const std::string& problem, bool quiet,
                    ConversionAdvice advice = ConversionAdvice::None) {
        result.m_eError = error;
        result.m_eAdvice = advice;
        result.m_strProblem = problem;
        std::lock_guard<std::mutex> lock(m_mutex);
        // A file neither reader knows, with a name that does not claim to be audio, is skipped quietly.
        if (!quiet) m_problems.push_back({path, problem, advice});
        m_last[path] = result;
        return result;
    };
    // Used for cache hits and fresh conversions alike, so warnings are announced again when a file
    // comes from the cache.
    auto converted = [&] {
        result.m_bConverted = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (result.m_warnings.Any()) m_notices.push_back({path, result.m_warnings});
        m_last[path] = result;
        return result;
    };

    const ConversionProbe probe = ProbeConversion(path, settings);
    if (!probe.m_bReadable) {
        // The file counts as audio if the program's own reader knew it or its name says so;
        // otherwise the failure stays quiet.
        result.m_bNeeded = wave != nullptr || IsConvertibleFileName(path);
        return fail(ConversionError::Unreadable, "cannot be read: " + probe.m_strError, !result.m_bNeeded);
    }
    result.m_bNeeded = true;
    if (!probe.m_plan.m_bPossible)
        return fail(ConversionError::NotSendable, "cannot be sent: " + probe.m_plan.m_strProblem, false,
                    probe.m_plan.m_eAdvice);
    // Without a full stamp there is no reliable key and nothing to compare with after the
    // conversion.
    if (!before.ok)
        return fail(ConversionError::Unreadable, "cannot be read: its size and time cannot be looked up",
                    false);

    result.m_sample.m_strFrom = probe.m_source.Description();
    result.m_sample.m_strTo = probe.m_plan.TargetText();
    result.m_sample.m_strSourceBits = probe.m_source.BitsText();

    // The mix-down makes no difference to mono and stereo files: they share one converted file.
    ConvertSettings keySettings = settings;
    // A stereo file converted with a mix-down chosen is found again when none is chosen, because
    // both give the same key.
    if (probe.m_source.m_nChannels <= 2) keySettings.m_eMixDown = MixDown::None;
    const std::string key = CConvertCache::Key(before.source, keySettings);
    // The path is filled in even on a miss, so m_strFile means something only once m_bConverted is
    // set.
    if (m_cache.Lookup(key, result.m_sample.m_strFile, &result.m_warnings)) return converted();
    std::string error;
    if (!m_cache.Prepare(error))
        return fail(ConversionError::CacheFailed, "cannot be converted: " + error, false);
    const std::string temp = m_cache.TempPath(key);
    const ConversionOutcome outcome = ConvertToWave16(path, temp, settings, cancel, progress);
    if (outcome.m_bCancelled) {
        // Being cancelled is the caller's wish and no problem to report, so fail is not used here.
        m_cache.Discard(temp);
        result.m_bCancelled = true;
        result.m_eError = ConversionError::Cancelled;
        return result;
    }
    if (!outcome.m_bDone) {
        m_cache.Discard(temp);
        std::string problem = outcome.m_strProblem;
        // Only a failed write has to do with the cache folder; other errors keep their text and
        // the advice of the conversion's own plan.
        if (outcome.m_eError != ConversionError::WriteFailed)
            return fail(outcome.m_eError, problem, false, outcome.m_plan.m_eAdvice);
        problem += " in the cache folder " + m_cache.Folder() + "; free some space or make it writable";
        return fail(outcome.m_eError, problem, false, ConversionAdvice::FreeCacheSpace);
    }
    const FileStamp after = Stamp(path);
    // The key describes the file as it was before. Committing after a change would file mixed or
    // newer audio under the old stamp.
    if (!after.ok || !SameFile(after.source, before.source)) {
        m_cache.Discard(temp);
        return fail(
            ConversionError::SourceChanged,
            "changed while it was being converted; nothing was kept, add it again when it is finished",
            false);
    }
    // Replaces the text that came from the probe's plan with that of the plan the conversion
    // followed.
    result.m_sample.m_strTo = outcome.m_plan.TargetText();
    result.m_warnings = outcome.m_warnings;
    if (!m_cache.Commit(temp, key, outcome.m_warnings, result.m_sample.m_strFile, error))
        return fail(ConversionError::CacheFailed, "cannot be converted: " + error, false);
    return converted();
}

bool CSampleConverter::Convert(const std::string& path, const SampleEntry* wave, ConvertedSample& out) {
    ConversionResult result;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_prepared.find(path);
        if (it != m_prepared.end()) {
            result = it->second;
            found = true;
        }
    }
    if (!found) result = Run(path, wave, nullptr, {});
    return TakeConversion(result, out);
}

bool TakeConversion(const ConversionResult& result, ConvertedSample& out) {
    if (!result.m_bConverted) {
        if (result.m_bNeeded) {
            out.m_strWhyNot = result.m_strProblem;
            out.m_bUnreadable = result.m_eError == ConversionError::Unreadable;
        }
        return false;
    }
    out = result.m_sample;
    return true;
}

// Drains the same list as TakeProblemDetails, which does the locking, so a problem comes out of
// only one of the two.
std::vector<std::string> CSampleConverter::TakeProblems() {
    std::vector<std::string> lines;
    for (const ConversionProblem& p : TakeProblemDetails())
        lines.push_back(p.m_strPath + ": " + p.m_strProblem);
    return lines;
}

std::vector<ConversionProblem> CSampleConverter::TakeProblemDetails() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ConversionProblem> problems;
    // Swapping with an empty list hands over the entries and clears the member in one step under
    // the lock.
    problems.swap(m_problems);
    return problems;
}

std::vector<ConversionNotice> CSampleConverter::TakeNotices() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ConversionNotice> notices;
    notices.swap(m_notices);
    return notices;
}

// Neither ForgetPrepared nor SetSettings clears m_last, so the answer may stem from earlier
// settings.
ConversionResult CSampleConverter::LastResult(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_last.find(path);
    return it == m_last.end() ? ConversionResult{} : it->second;
}
