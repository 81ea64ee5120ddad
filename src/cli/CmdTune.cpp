#include "cli/CliCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliCommandIntake.h"
#include "cli/CliConversion.h"
#include "cli/CliDocument.h"
#include "cli/CliInstrument.h"
#include "cli/CliOutput.h"
#include "cli/CliReadProblem.h"
#include "instrument/InstrumentIntake.h"
#include "pitch/PitchDetector.h"
#include "samples/CSampleList.h"
#include "samples/CWaveFile.h"
#include "samples/NoteNames.h"
#include "samples/SampleEntry.h"

namespace {

using Json = nlohmann::ordered_json;

using TuneOptions = CliFileCommandOptions;

struct TuneOutcome {
    // Initialised, so that the struct's constructor does not promise noexcept over Json's one that may throw.
    Json result = Json::object();
    bool readable = false;
    std::string why; // what the text output says when nothing was detected
};

TuneOutcome Blank(const std::string& path) {
    TuneOutcome out;
    out.result = Json{{"path", path},    {"frequency", nullptr},  {"key", nullptr},
                      {"note", nullptr}, {"fine_cents", nullptr}, {"fine_steps", nullptr}};
    return out;
}

// Fills `out`, which names the file, with the detection of the entry as the list holds it.
void TuneEntry(const SampleEntry& entry, TuneOutcome& out);

// The entry the file would become in the list, then its detection; null values where the entry
// would stay unchanged. Reasons go to stderr.
TuneOutcome TuneOne(const std::string& path, CliConversion& conversion) {
    TuneOutcome out = Blank(path);
    SampleEntry entry;
    entry.m_strPath = path;
    const bool readable = CSampleList::ReadWaveInfo(entry) != 0;
    // A file the sampler cannot take is analysed as it would be sent: converted.
    if (conversion.Enabled() && conversion.Converter().NeedsConversion(readable ? &entry : nullptr)) {
        // A list of one entry takes the file through the same conversion as a list for sending. On
        // success the converted entry replaces the one read, while the result keeps the path the
        // user gave.
        CSampleList one;
        conversion.Attach(one);
        one.AddFiles({path});
        if (!one.m_sampleList.empty() && one.m_sampleList.front().IsConverted()) {
            entry = one.m_sampleList.front();
        } else if (!conversion.WhySkipped(path).empty()) {
            // The conversion was needed but gave a reason for not being done. A readable file with
            // channels still counts as readable for the exit status, although it was not analysed.
            out.why = readable ? "not analysed" : "not read";
            out.readable = readable && entry.m_nChannels != 0;
            std::cerr << path << ": " << conversion.WhySkipped(path) << "\n";
            conversion.Converter().TakeProblems();
            return out;
        }
        conversion.Converter().TakeProblems();
    }
    // Without a conversion and without a readable header there is nothing to analyse. A readable
    // file that was not converted goes on to TuneEntry as it is.
    if (!entry.IsConverted() && !readable) {
        out.why = "not read";
        std::cerr << path << ": " << WhyNotReadable(path) << "\n";
        return out;
    }
    TuneEntry(entry, out);
    return out;
}

void TuneEntry(const SampleEntry& entry, TuneOutcome& out) {
    const std::string path = out.result["path"].get<std::string>();
    // No channels counts as unreadable for the exit status, as it does for the detector.
    out.readable = entry.m_nChannels != 0;
    if (entry.m_bValid == 0) {
        out.why = "not analysed";
        std::cerr << path << ": not analysed, not a sample the sampler takes: " << FormatProblem(path)
                  << "\n";
        return;
    }
    const PitchDetection detection = AnalyzePitch(entry);
    if (detection.result != PitchResult::kTuned) {
        out.readable = detection.result != PitchResult::kUnreadable;
        out.why = detection.result == PitchResult::kNoPitch ? "no pitch detected" : "not analysed";
        std::cerr << path << ": " << PitchResultText(detection.result) << "\n";
        return;
    }
    out.result["frequency"] = detection.frequency;
    out.result["key"] = detection.match.note;
    out.result["note"] = NoteName(detection.match.note);
    out.result["fine_cents"] = detection.match.cents;
    out.result["fine_steps"] = detection.fineSteps;
    return;
}

void PrintText(const TuneOutcome& out) {
    const Json& r = out.result;
    const std::string path = r["path"].get<std::string>();
    if (r["frequency"].is_null()) {
        std::cout << PrintableText(path) << ": " << out.why << "\n";
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, ": %.4f Hz, note %d (%s), %+.2f cents, %d steps",
                  r["frequency"].get<double>(), r["key"].get<int>(), r["note"].get<std::string>().c_str(),
                  r["fine_cents"].get<double>(), r["fine_steps"].get<int>());
    std::cout << PrintableText(path) << line << "\n";
}

int RunTune(const TuneOptions& options) {
    CliConversion conversion(options.convert, stderr);
    CliDocument document("tune");
    Json results = Json::array();
    bool anyReadable = false;
    auto report = [&](const TuneOutcome& out) {
        anyReadable = anyReadable || out.readable;
        if (!out.readable)
            document.AddProblem({out.result["path"].get<std::string>(), "unreadable",
                                 "the file could not be read (" + out.why + ")"});
        if (options.json) {
            results.push_back(out.result);
        } else {
            PrintText(out);
        }
    };
    for (const std::string& path : options.files) {
        if (!IsInstrumentFileName(path)) {
            report(TuneOne(path, conversion));
            continue;
        }
        // Each region as the list would hold it, converted where it must be.
        CSampleList list;
        conversion.Attach(list);
        const InstrumentIntake intake = AddInstrument(list, path, InstrumentOptionsFrom(options.instrument));
        for (const auto& line : intake.m_problems) {
            std::cerr << PrintableText(line) << "\n";
            document.AddProblem({path, "instrument", line});
        }
        for (const auto& line : intake.m_notes)
            std::cerr << PrintableText(line) << "\n";
        conversion.Converter().TakeProblems();
        for (const SampleEntry& entry : list.m_sampleList) {
            TuneOutcome out = Blank(entry.m_strPath);
            out.result["instrument"] = path;
            out.result["region"] = entry.m_strName;
            TuneEntry(entry, out);
            report(out);
        }
    }
    CliResult result;
    if (conversion.Cancelled()) {
        std::cerr << "kestrova-cli tune: cancelled\n";
        result = CliFailure(CliOutcome::Cancelled, "cancelled", "cancelled", "run-again");
    } else if (document.ProblemCount() > 0) {
        result =
            CliFailure(anyReadable ? CliOutcome::Partial : CliOutcome::Failed, "not-done",
                       std::to_string(document.ProblemCount()) + " file(s) could not be read", "check-files");
    }
    document.SetResult(result);
    document["results"] = results;
    // nlohmann_json prints doubles so that they read back to the same value.
    if (options.json) document.Print();
    return result.ExitStatus();
}

CliCommandRegistrar tuneCommand{
    {"tune", [](CLI::App& app) {
         auto options = std::make_shared<TuneOptions>();
         CLI::App* sub =
             app.add_subcommand("tune", "Detect the pitch of WAV files: frequency, note, cents and steps");
         AddFileCommandOptions(
             sub, *options, "Print the results as JSON",
             "WAV files (or other audio files, converted) and instruments (.sfz, .sf2) to analyse");
         return std::function<int()>([options] { return RunTune(*options); });
     }}};

} // namespace
