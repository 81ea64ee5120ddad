#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "base/Utf8Path.h"
#include "cli/CliCommand.h"
#include "cli/CliJsonTypes.h"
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
    if (!options.midi.port.empty() && all)
        return run.UsageError("over MIDI the sampler lists nothing: give the sample numbers");
    if (!options.midi.port.empty() && options.sfz)
        return run.UsageError("--sfz needs the names and keys only SCSI brings; leave it out with --midi");
    run.m_json["received"] = CliJson::array();
    // The folder is made as mkdir -p makes it; one that cannot be made is said before the sampler is asked.
    std::error_code ec;
    const std::filesystem::path folder = PathFromUtf8(options.folder);
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec || !std::filesystem::is_directory(folder, ec))
            return run.Fail(CliFailure(CliOutcome::Failed, "folder-missing",
                                       "the folder " + options.folder + " cannot be created" +
                                           (ec ? ": " + ec.message() : std::string()),
                                       "choose-folder"));
    }
    if (!options.midi.port.empty()) {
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
            return run.Finish(list.result);
        }
    }
    ReceiveOptions receive;
    receive.folder = options.folder;
    receive.overwrite = options.force;
    ReceiveResult result = ReceiveSamples(exchange, numbers, receive, run.Progress("receiving"));
    CliJson received = CliJson::array();
    for (const auto& r : result.received) {
        CliJson item = MemoryEntryJson(r.header);
        item["path"] = r.path;
        received.push_back(item);
        if (!options.memory.json)
            run.Out() << "Received " << r.header.number << ": " << PrintableText(r.path) << "\n";
    }
    run.m_json["received"] = received;
    for (size_t i = 0; i < result.skipped.size() && i < result.skippedNumbers.size(); ++i)
        run.m_json.AddProblem(
            {"", result.skippedNumbers[i].code, result.skipped[i], result.skippedNumbers[i].number});
    run.m_json["notes"] = result.notes;
    for (const auto& note : result.notes)
        run.Out() << "Note: " << PrintableText(note) << "\n";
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
            run.m_json["instrument"] = nullptr;
            run.m_json.AddProblem({sfzPath, "not-written", sfzError});
            std::cerr << "kestrova-cli receive: " << PrintableText(sfzError) << "\n";
        }
    }
    return run.Finish(result.result, int(result.received.size()));
}

CliCommandRegistrar receiveCommand{
    {"receive", [](CLI::App& app) {
         auto options = std::make_shared<ReceiveCommandOptions>();
         auto* command = app.add_subcommand(
             "receive", "Receive samples from the sampler into 16-bit WAV files (\"NNN name.wav\")");
         command->add_option("numbers", options->numbers, "Sample numbers or ranges (3 3-7 1,4), or all")
             ->required();
         command
             ->add_option("-o,--output", options->folder,
                          "The folder for the WAV files (default: here; made, with its parents, when it does "
                          "not exist)")
             ->type_name("DIR");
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
