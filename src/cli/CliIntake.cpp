#include "cli/CliIntake.h"

#include "base/AsciiText.h"
#include "cli/CliReadProblem.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "base/CancelToken.h"
#include "base/Utf8Path.h"
#include "instrument/InstrumentIntake.h"
#include "samples/AudioFileNames.h"
#include "samples/CSampleList.h"
#include "samples/EntryReason.h"
#include "samples/NoteNames.h"
#include "samples/SampleEntry.h"

namespace {

bool IsWavName(const std::filesystem::path& path) {
    return AsciiLower(Utf8FromPath(path.extension())) == ".wav";
}

void Skip(IntakeReport& report, const std::string& path, const char* code, const std::string& why) {
    report.problems.push_back({path, code, why, 0});
}

// The sound files waiting for the list, added in one call so that the list's work per change (the
// duplicates, the counts) is done once per run.
class FileRun {
  public:
    FileRun(CSampleList& list, IntakeReport& report,
            const std::function<std::string(const std::string&)>& whySkipped, const CancelToken* cancel)
        : m_list(list), m_report(report), m_whySkipped(whySkipped), m_cancel(cancel) {}

    void Add(const std::string& path) { m_paths.push_back(path); }

    void Flush() {
        if (m_paths.empty()) return;
        const size_t before = m_list.m_sampleList.size();
        m_list.AddFiles(m_paths);
        // The list adds the readable files in order and leaves the others out without a word.
        auto at = std::next(m_list.m_sampleList.begin(), std::ptrdiff_t(before));
        for (const std::string& path : m_paths) {
            if (at != m_list.m_sampleList.end() && at->m_strPath == path) {
                ++at;
                continue;
            }
            if (m_cancel && m_cancel->IsCancelled()) {
                Skip(m_report, path, "cancelled", "conversion cancelled; skipped");
                continue;
            }
            const std::string why = m_whySkipped ? m_whySkipped(path) : "";
            if (why.empty())
                Skip(m_report, path, "unreadable", WhyNotReadable(path) + "; skipped");
            else
                Skip(m_report, path, "not-converted", why + "; skipped");
        }
        m_paths.clear();
    }

  private:
    CSampleList& m_list;
    IntakeReport& m_report;
    const std::function<std::string(const std::string&)>& m_whySkipped;
    const CancelToken* m_cancel;
    std::vector<std::string> m_paths;
};

void AddOne(CSampleList& list, IntakeReport& report, FileRun& run, const std::string& path,
            const InstrumentOptions& instrument) {
    if (!IsInstrumentFileName(path)) {
        run.Add(path);
        return;
    }
    run.Flush();
    const InstrumentIntake intake = AddInstrument(list, path, instrument);
    for (const std::string& problem : intake.m_problems)
        Skip(report, path, "instrument", problem);
    report.notes.insert(report.notes.end(), intake.m_notes.begin(), intake.m_notes.end());
    if (intake.m_nAdded == 0 && intake.m_problems.empty())
        Skip(report, path, "instrument", "the instrument holds no region");
}

} // namespace

IntakeReport AddPaths(CSampleList& list, const std::vector<std::string>& paths, bool anyAudio,
                      const std::function<std::string(const std::string&)>& whySkipped,
                      const CancelToken* cancel, const InstrumentOptions& instrument) {
    IntakeReport report;
    FileRun run(list, report, whySkipped, cancel);
    namespace fs = std::filesystem;
    auto cancelled = [cancel] { return cancel && cancel->IsCancelled(); };
    for (const std::string& path : paths) {
        if (cancelled()) break;
        std::error_code ec;
        const fs::path where = PathFromUtf8(path);
        fs::file_status status = fs::status(where, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            Skip(report, path, "unreadable", WhyNotReadable(path) + "; skipped");
            continue;
        }
        if (ec || !fs::exists(status)) {
            Skip(report, path, "missing", "no such file or folder; skipped");
            continue;
        }
        if (!fs::is_directory(status)) {
            AddOne(list, report, run, path, instrument);
            continue;
        }
        std::vector<std::string> files;
        std::vector<std::string> unreadable;
        for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
            if (!(anyAudio ? IsConvertibleFileName(Utf8FromPath(it->path())) : IsWavName(it->path())))
                continue;
            std::error_code fileError;
            if (it->is_regular_file(fileError)) {
                files.push_back(Utf8FromPath(it->path()));
            } else if (fileError || !it->is_directory(fileError)) {
                // A link that leads nowhere or in a circle, a pipe: said as for a file named on its own.
                unreadable.push_back(Utf8FromPath(it->path()));
            }
        }
        std::sort(unreadable.begin(), unreadable.end());
        for (const auto& file : unreadable)
            Skip(report, file, "unreadable", WhyNotReadable(file) + "; skipped");
        if (ec) Skip(report, path, "unreadable", "the folder cannot be read (" + ec.message() + "); skipped");
        std::sort(files.begin(), files.end());
        if (files.empty() && unreadable.empty() && !ec)
            Skip(report, path, "empty-folder",
                 anyAudio ? "the folder holds no audio file" : "the folder holds no .wav file");
        for (const auto& file : files) {
            if (cancelled()) break;
            AddOne(list, report, run, file, instrument);
        }
    }
    run.Flush();
    return report;
}

std::string InvalidReason(const SampleEntry& e) {
    return EntryInvalidReason(e);
}

std::string EntryLine(const SampleEntry& e) {
    char text[512];
    std::string reason = InvalidReason(e);
    const std::string channels = e.m_nChannels == 1   ? "mono"
                                 : e.m_nChannels == 2 ? "stereo"
                                                      : std::to_string(e.m_nChannels) + " ch";
    std::snprintf(text, sizeof text, "%3d  %-16s  %5u Hz %-6s %5.2f s  key %-4s %s cents  %s",
                  int(e.m_nNumber), e.m_strName.c_str(), unsigned(e.m_nSampleRate), channels.c_str(),
                  e.m_dSeconds, NoteName(e.m_nRootKey).c_str(), SignedCentsText(e.m_dFineCents).c_str(),
                  reason.empty() ? "valid" : ("INVALID: " + reason).c_str());
    if (e.IsConverted()) return std::string(text) + " (converted from " + e.m_strConvertedFrom + ")";
    return text;
}

// One invalid entry is enough for "Not ready", and an empty list is answered before that. The size
// adds up valid entries only.
std::string ListReadyLine(const CSampleList& list) {
    size_t invalid = 0;
    double kBytes = 0.0;
    for (const SampleEntry& e : list.m_sampleList) {
        invalid += e.m_bValid == 1 ? 0 : 1;
        kBytes += e.m_bValid == 1 ? e.m_dKBytes : 0.0;
    }
    const std::string all = std::to_string(list.m_sampleList.size());
    if (list.m_sampleList.empty()) return "Nothing to send";
    if (invalid > 0)
        return "Not ready to send: " + std::to_string(invalid) + " of " + all +
               " sample(s) cannot go to the sampler";
    char size[32];
    // A megabyte is 1000 kB here: 340 kB give "0.34 MB".
    std::snprintf(size, sizeof size, "%.2f MB", kBytes * 0.001);
    return "Ready to send: " + all + " of " + all + " sample(s), " + size;
}

// The number must fill the whole text. "60" gives 60; "128" and "-1" are numbers outside the range
// and fail at once, without being tried as names. On failure key keeps its value.
bool ParseNote(const std::string& text, int& key) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
        if (number < 0 || number > 127) return false;
        key = number;
        return true;
    }
    std::string wanted = text;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    // A name is found by comparing it with the name of each key, so only the spelling that
    // NoteName produces is accepted, in either case: "c#-2" is looked up as "C#-2".
    for (int k = 0; k <= 127; ++k) {
        if (NoteName(k) == wanted) {
            key = k;
            return true;
        }
    }
    return false;
}
