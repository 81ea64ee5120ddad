#include "cli/CliIntake.h"

#include "cli/CliReadProblem.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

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
    std::string ext = Utf8FromPath(path.extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".wav";
}

void Skip(IntakeReport& report, const std::string& path, const std::string& why) {
    report.skipped.push_back(path + ": " + why);
    report.skippedJson.push_back({{"path", path}, {"reason", why}});
}

void AddOne(CSampleList& list, IntakeReport& report, const std::string& path,
            const std::function<std::string(const std::string&)>& whySkipped, const CancelToken* cancel,
            const InstrumentOptions& instrument) {
    if (IsInstrumentFileName(path)) {
        const InstrumentIntake intake = AddInstrument(list, path, instrument);
        for (const std::string& problem : intake.m_problems) {
            report.skipped.push_back(problem);
            report.skippedJson.push_back({{"path", path}, {"reason", problem}});
        }
        report.notes.insert(report.notes.end(), intake.m_notes.begin(), intake.m_notes.end());
        if (intake.m_nAdded == 0 && intake.m_problems.empty())
            Skip(report, path, "the instrument holds no region");
        return;
    }
    size_t before = list.m_sampleList.size();
    list.AddFiles({path});
    if (list.m_sampleList.size() != before) return;
    if (cancel && cancel->IsCancelled()) {
        Skip(report, path, "conversion cancelled; skipped");
        return;
    }
    const std::string why = whySkipped ? whySkipped(path) : "";
    Skip(report, path, (why.empty() ? WhyNotReadable(path) : why) + "; skipped");
}

} // namespace

IntakeReport AddPaths(CSampleList& list, const std::vector<std::string>& paths, bool anyAudio,
                      const std::function<std::string(const std::string&)>& whySkipped,
                      const CancelToken* cancel, const InstrumentOptions& instrument) {
    IntakeReport report;
    namespace fs = std::filesystem;
    auto cancelled = [cancel] { return cancel && cancel->IsCancelled(); };
    for (const std::string& path : paths) {
        if (cancelled()) break;
        std::error_code ec;
        const fs::path where = PathFromUtf8(path);
        fs::file_status status = fs::status(where, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            Skip(report, path, WhyNotReadable(path) + "; skipped");
            continue;
        }
        if (ec || !fs::exists(status)) {
            Skip(report, path, "no such file or folder; skipped");
            continue;
        }
        if (!fs::is_directory(status)) {
            AddOne(list, report, path, whySkipped, cancel, instrument);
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
            Skip(report, file, WhyNotReadable(file) + "; skipped");
        if (ec) Skip(report, path, "the folder cannot be read (" + ec.message() + "); skipped");
        std::sort(files.begin(), files.end());
        if (files.empty() && unreadable.empty() && !ec)
            Skip(report, path, anyAudio ? "the folder holds no audio file" : "the folder holds no .wav file");
        for (const auto& file : files) {
            if (cancelled()) break;
            AddOne(list, report, file, whySkipped, cancel, instrument);
        }
    }
    return report;
}

std::string InvalidReason(const SampleEntry& e) {
    return EntryInvalidReason(e);
}

std::string EntryLine(const SampleEntry& e) {
    char text[512];
    std::string reason = InvalidReason(e);
    std::snprintf(text, sizeof text, "%3d  %-16s  %5u Hz %-6s %5.2f s  key %-4s %s cents  %s",
                  int(e.m_nNumber), e.m_strName.c_str(), unsigned(e.m_nSampleRate),
                  e.m_nChannels == 2 ? "stereo" : "mono", e.m_dSeconds, NoteName(e.m_nRootKey).c_str(),
                  SignedCentsText(e.m_dFineCents).c_str(),
                  reason.empty() ? "valid" : ("INVALID: " + reason).c_str());
    if (e.IsConverted()) return std::string(text) + " (converted from " + e.m_strConvertedFrom + ")";
    return text;
}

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
    std::snprintf(size, sizeof size, "%.2f MB", kBytes * 0.001);
    return "Ready to send: " + all + " of " + all + " sample(s), " + size;
}

nlohmann::json EntryJson(const SampleEntry& e) {
    std::string reason = InvalidReason(e);
    return {
        {"number", e.m_nNumber},   {"name", e.m_strName},          {"path", e.m_strPath},
        {"rate", e.m_nSampleRate}, {"channels", e.m_nChannels},    {"bits", e.m_nBitsPerSample},
        {"frames", e.m_nFrames},   {"root_key", e.m_nRootKey},     {"fine_cents", e.m_dFineCents},
        {"low_key", e.m_nLowKey},  {"high_key", e.m_nHighKey},     {"valid", reason.empty()},
        {"reason", reason},        {"converted", e.IsConverted()}, {"converted_from", e.m_strConvertedFrom}};
}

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
    for (int k = 0; k <= 127; ++k) {
        if (NoteName(k) == wanted) {
            key = k;
            return true;
        }
    }
    return false;
}
