#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "base/Utf8Path.h"
#include "cli/CliCommand.h"
#include "cli/CliMemoryRun.h"
#include "cli/CliMidi.h"
#include "cli/CliProbeReport.h"
#include "emulator/EmulatorDescription.h"
#include "probe/ProbeMidi.h"
#include "probe/SamplerProbe.h"

namespace {

struct ProbeCommandOptions {
    MemoryCommandOptions memory;
    uint32_t write = 0;
    CliMidiOptions midi;
};

// A folder of its own for the test tone's files, removed at the end.
struct ToneFolder {
    std::string path;
    ToneFolder() {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) return;
        std::random_device random;
        for (int attempt = 0; attempt < 16 && path.empty(); ++attempt) {
            const std::filesystem::path folder = base / ("kestrova-probe-" + std::to_string(random()));
            if (std::filesystem::create_directory(folder, error)) path = Utf8FromPath(folder);
        }
    }
    ~ToneFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(PathFromUtf8(path), ignored);
    }
};

int RunProbe(const ProbeCommandOptions& options) {
    CliMemoryRun run("probe", options.memory);
    if (!run.Start()) return 1;
    ToneFolder folder;
    if (options.write != 0 && folder.path.empty())
        return run.Fail(CliFailure(CliOutcome::Failed, "not-written",
                                   "no folder for the test tone could be made", "check-setup"));
    ProbeOptions probe;
    probe.writeNumber = options.write;
    ProbeReport report = RunSamplerProbe(
        run.Session(), run.Search(), probe, folder.path,
        [&run](const std::string& step) { run.Note() << step << "\n"; }, run.Cancel());
    if (!options.midi.port.empty() && report.end == ProbeEnd::Completed) {
        CliMidiLink midi;
        std::string error;
        if (OpenMidiLink(run.Session().EmulatedBus(), options.midi, midi, error, false))
            ProbeOverMidi(*midi.link, midi.info.id, report);
        else
            report.midiPort = options.midi.port, report.midiIdentity = error;
    }
    run.m_json["probe"] = ProbeReportJson(report);
    if (!options.memory.json) PrintProbeReport(std::cout, report);
    SamplerResult result;
    result.message = report.message;
    switch (report.end) {
    case ProbeEnd::Completed:
        result.outcome = SamplerOutcome::Completed;
        break;
    case ProbeEnd::Cancelled:
        result.outcome = SamplerOutcome::Cancelled;
        break;
    case ProbeEnd::Refused:
        // A number that holds a sample, or that the sampler does not have: nothing was written.
        if (report.writeNumber != 0) return run.UsageError(report.message);
        result.Fail(SamplerError::NoSampler, report.message);
        break;
    case ProbeEnd::Failed:
        result.Fail(SamplerError::Unexpected, report.message);
        break;
    }
    if (!report.leftBehind.empty()) result.Fail(SamplerError::NotKnown, report.leftBehind);
    return run.Finish(result);
}

CliCommandRegistrar probeCommand{
    {"probe", [](CLI::App& app) {
         auto options = std::make_shared<ProbeCommandOptions>();
         auto* command = app.add_subcommand(
             "probe", "Measure how the sampler answers and print a report to attach to a bug report");
         command
             ->add_option("--write", options->write,
                          "Also send a short test tone to this empty sample number, compare what comes back, "
                          "time it at pauses of 0, 1 and 10 ms, and delete it again")
             ->check(CLI::Range(1u, 0xFFFFFFu));
         AddMidiOptions(
             command, options->midi,
             "Also ask the sampler on this MIDI port for its identity and read one parameter back");
         AddMemoryCommandOptions(command, options->memory);
         command->footer(
             "Without --write nothing on the sampler changes. With --write N the number must hold no "
             "sample; whatever stops the probe, the test tone is deleted again (or the report says "
             "which number still holds it).\n\n--emulate BUS:\n" +
             std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunProbe(*options); });
     }}};

} // namespace
