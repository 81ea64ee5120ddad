#include "convert/CSampleConverter.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/Utf8Path.h"
#include "samples/AudioFileNames.h"
#include "samples/CSampleList.h"
#include "samples/SampleEntry.h"

namespace fs = std::filesystem;

namespace {

struct FileStamp {
    bool ok = false;
    uint64_t size = 0;
    int64_t time = 0;
    std::string path;
};

FileStamp Stamp(const std::string& path) {
    FileStamp stamp;
    std::error_code ec;
    const fs::path where = PathFromUtf8(path);
    const fs::path full = fs::weakly_canonical(fs::absolute(where, ec), ec);
    stamp.path = ec ? path : Utf8FromPath(full);
    stamp.size = fs::file_size(where, ec);
    if (ec) return stamp;
    stamp.time = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     fs::last_write_time(where, ec).time_since_epoch())
                     .count();
    stamp.ok = !ec;
    return stamp;
}

} // namespace

CSampleConverter::CSampleConverter(const ConvertSettings& settings, CConvertCache& cache)
    : m_settings(settings), m_cache(cache) {}

void CSampleConverter::SetSettings(const ConvertSettings& settings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
    m_prepared.clear();
}

ConvertSettings CSampleConverter::Settings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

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
    if (!result.m_bCancelled) m_prepared[path] = result;
    return result;
}

void CSampleConverter::ForgetPrepared() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prepared.clear();
}

ConversionResult CSampleConverter::Run(const std::string& path, const SampleEntry* wave,
                                       const CancelToken* cancel, const ConversionProgress& progress) {
    ConversionResult result;
    if (!NeedsConversion(wave)) return result;
    // Missing files, folders and pipes are the intake's to explain; a pipe would block the reader.
    std::error_code ec;
    if (!fs::is_regular_file(PathFromUtf8(path), ec)) return result;
    const ConvertSettings settings = Settings();
    const FileStamp before = Stamp(path);
    auto fail = [&](const std::string& problem, bool quiet) {
        result.m_strProblem = problem;
        std::lock_guard<std::mutex> lock(m_mutex);
        // A file neither reader knows, with a name that does not claim to be audio, is skipped quietly.
        if (!quiet) m_problems.push_back(path + ": " + problem);
        m_last[path] = result;
        return result;
    };

    const ConversionProbe probe = ProbeConversion(path, settings);
    if (!probe.m_bReadable) {
        result.m_bNeeded = wave != nullptr || IsConvertibleFileName(path);
        return fail("cannot be read: " + probe.m_strError, !result.m_bNeeded);
    }
    result.m_bNeeded = true;
    if (!probe.m_plan.m_bPossible) return fail("cannot be sent: " + probe.m_plan.m_strProblem, false);
    if (!before.ok) return fail("cannot be read: its size and time cannot be looked up", false);

    result.m_sample.m_strFrom = probe.m_source.Description();
    result.m_sample.m_strTo = probe.m_plan.TargetText();
    result.m_sample.m_strSourceBits = probe.m_source.BitsText();

    // The mix-down makes no difference to mono and stereo files: they share one converted file.
    ConvertSettings keySettings = settings;
    if (probe.m_source.m_nChannels <= 2) keySettings.m_eMixDown = MixDown::None;
    const std::string key = CConvertCache::Key(before.path, before.size, before.time, keySettings);
    if (m_cache.Lookup(key, result.m_sample.m_strFile)) {
        result.m_bConverted = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last[path] = result;
        return result;
    }
    std::string error;
    if (!m_cache.Prepare(error)) return fail("cannot be converted: " + error, false);
    const std::string temp = m_cache.TempPath(key);
    const ConversionOutcome outcome = ConvertToWave16(path, temp, settings, cancel, progress);
    if (outcome.m_bCancelled) {
        result.m_bCancelled = true;
        return result;
    }
    if (!outcome.m_bDone) {
        std::string problem = outcome.m_strProblem;
        if (problem.find("written") != std::string::npos || problem.find("writing") != std::string::npos)
            problem += " in the cache folder " + m_cache.Folder() + "; free some space or make it writable";
        return fail(problem, false);
    }
    const FileStamp after = Stamp(path);
    if (!after.ok || after.size != before.size || after.time != before.time) {
        std::error_code ec;
        fs::remove(PathFromUtf8(temp), ec);
        return fail(
            "changed while it was being converted; nothing was kept, add it again when it is finished",
            false);
    }
    result.m_sample.m_strTo = outcome.m_plan.TargetText();
    if (!m_cache.Commit(temp, key, result.m_sample.m_strFile, error))
        return fail("cannot be converted: " + error, false);
    result.m_bConverted = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_last[path] = result;
    return result;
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
    if (!result.m_bConverted) return false;
    out = result.m_sample;
    return true;
}

std::vector<std::string> CSampleConverter::TakeProblems() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> problems;
    problems.swap(m_problems);
    return problems;
}

ConversionResult CSampleConverter::LastResult(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_last.find(path);
    return it == m_last.end() ? ConversionResult{} : it->second;
}
