#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "base/Utf8Path.h"
#include "cli/CliCommand.h"
#include "cli/CliMemoryJson.h"
#include "cli/CliMemoryRun.h"
#include "cli/CliMidiReceive.h"
#include "cli/CliNumbers.h"
#include "cli/CliOutput.h"
#include "conversation/CSamplerConversation.h"
#include "emulator/EmulatorDescription.h"
#include "instrument/BackupInstrument.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryList.h"

namespace {

struct ReceiveCommandOptions {
    MemoryCommandOptions memory;
    std::vector<std::string> numbers;
    std::string folder = ".";
    bool force = false;
    bool sfz = false;
    CliMidiOptions midi;
};

int RunReceive(const ReceiveCommandOptions& options) {
    CliMemoryRun run("receive", options.memory);
    const bool all = options.numbers.size() == 1 && options.numbers[0] == "all";
    std::vector<uint32_t> numbers;
    std::string error;
    if (!all && !ParseSampleNumbers(options.numbers, numbers, error))
        return run.UsageError(error + " (or give \"all\")");
    std::error_code ec;
    if (!std::filesystem::is_directory(PathFromUtf8(options.folder), ec))
        return run.Fail("the folder " + options.folder +
                        " does not exist; create it or give another with -o");
    if (!options.midi.port.empty()) {
        if (all) return run.UsageError("over MIDI the sampler lists nothing: give the sample numbers");
        if (options.sfz)
            return run.UsageError(
                "--sfz needs the names and keys only SCSI brings; leave it out with --midi");
        return ReceiveOverSds(options.memory.session, options.midi, numbers, options.folder, options.force,
                              options.memory.json);
    }
    if (!run.Start()) return run.StartStatus();
    // One conversation from the list to the last sample: no other program comes between them.
    CSamplerConversation exchange(run.Port(), run.Search(), run.Cancel());
    if (all) {
        MemoryListResult list = ListSamplerMemory(exchange, run.Progress("listing"));
        if (!list.result.Completed()) return run.Finish(list.result);
        for (const auto& h : list.samples)
            numbers.push_back(h.number);
        if (numbers.empty()) {
            run.Out() << "The sampler holds no sample; nothing to receive\n";
            run.m_json["received"] = nlohmann::json::array();
            return run.Finish(list.result);
        }
    }
    ReceiveOptions receive;
    receive.folder = options.folder;
    receive.overwrite = options.force;
    ReceiveResult result = ReceiveSamples(exchange, numbers, receive, run.Progress("receiving"));
    nlohmann::json received = nlohmann::json::array();
    for (const auto& r : result.received) {
        nlohmann::json item = SampleHeaderJson(r.header);
        item["path"] = r.path;
        received.push_back(item);
        if (!options.memory.json)
            run.Out() << "Received " << r.header.number << ": " << PrintableText(r.path) << "\n";
    }
    run.m_json["received"] = received;
    run.m_json["skipped"] = result.skipped;
    run.m_json["notes"] = result.notes;
    for (const auto& note : result.notes)
        run.Out() << "Note: " << PrintableText(note) << "\n";
    bool sfzFailed = false;
    if (options.sfz && !result.received.empty()) {
        std::vector<BackupSample> samples;
        for (const auto& r : result.received)
            samples.push_back({r.path, r.header.name, r.header.number});
        const std::string sfzPath = BackupInstrumentPath(options.folder);
        std::string sfzError, sfzNote;
        if (WriteBackupInstrument(samples, sfzPath, options.force, sfzNote, sfzError)) {
            run.m_json["instrument"] = sfzPath;
            if (!options.memory.json) run.Out() << "Instrument: " << PrintableText(sfzPath) << "\n";
            if (!sfzNote.empty()) run.Out() << "Note: " << PrintableText(sfzNote) << "\n";
        } else {
            run.m_json["instrument"] = "";
            std::cerr << "kestrova-cli receive: " << PrintableText(sfzError) << "\n";
            sfzFailed = true;
        }
    }
    const int status = run.Finish(result.result);
    return sfzFailed && status == 0 ? 1 : status;
}

CliCommandRegistrar registrar{
    {"receive", [](CLI::App& app) {
         auto options = std::make_shared<ReceiveCommandOptions>();
         auto* command = app.add_subcommand(
             "receive", "Receive samples from the sampler into 16-bit WAV files (\"NNN name.wav\")");
         command->add_option("numbers", options->numbers, "Sample numbers or ranges (3 3-7 1,4), or all")
             ->required();
         command->add_option("-o,--output", options->folder, "The folder for the WAV files (default: here)");
         command->add_flag("--force", options->force,
                           "Replace WAV files (and with --sfz the instrument) that exist already");
         command->add_flag(
             "--sfz", options->sfz,
             "Also write DIR/<folder name>.sfz mapping the received files by root key, fine tune "
             "and loop (key ranges as Auto Map lays them out)");
         AddMemoryCommandOptions(command, options->memory);
         AddMidiOptions(command, options->midi,
                        "Receive by MIDI Sample Dump Standard from the sampler on this port instead of SCSI "
                        "(numbers as on its panel; mono 16-bit)");
         command->footer("A file is complete or not there: a failed or cancelled sample leaves no file.\n"
                         "Status 0 only when every sample asked for was received.\n\n"
                         "--emulate BUS:\n" +
                         std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunReceive(*options); });
     }}};

} // namespace
