#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/CliCommand.h"
#include "cli/CliMemoryRun.h"
#include "cli/CliNumbers.h"
#include "emulator/EmulatorDescription.h"
#include "memory/SamplerMemoryEdit.h"

namespace {

struct DeleteCommandOptions {
    MemoryCommandOptions memory;
    std::vector<std::string> numbers;
};

int RunDelete(const DeleteCommandOptions& options) {
    CliMemoryRun run("delete", options.memory);
    std::vector<uint32_t> numbers;
    std::string error;
    if (!ParseSampleNumbers(options.numbers, numbers, error)) return run.UsageError(error);
    if (!run.Start()) return run.StartStatus();
    run.HoldResultLines();
    DeleteResult result =
        DeleteSamples(run.Port(), run.Search(), numbers, run.Progress("deleting"), run.Cancel());
    run.m_json["deleted"] = result.deleted;
    for (size_t i = 0; i < result.skipped.size() && i < result.skippedNumbers.size(); ++i)
        run.m_json.AddProblem(
            {"", result.skippedNumbers[i].code, result.skipped[i], result.skippedNumbers[i].number});
    if (!options.memory.json)
        for (uint32_t n : result.deleted)
            run.Out() << "Deleted " << n << "\n";
    return run.Finish(result.result, int(result.deleted.size()));
}

CliCommandRegistrar deleteCommand{
    {"delete", [](CLI::App& app) {
         // Shared ownership keeps the parsed values alive until the callback runs.
         auto options = std::make_shared<DeleteCommandOptions>();
         auto* command =
             app.add_subcommand("delete", "Delete samples from the sampler's memory (asks nothing)");
         command->add_option("numbers", options->numbers, "Sample numbers or ranges (3 3-7 1,4)")->required();
         AddMemoryCommandOptions(command, options->memory);
         command->footer("A number that holds no sample is a failure (status 1); the others are deleted.\n\n"
                         "--emulate BUS:\n" +
                         std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunDelete(*options); });
     }}};

} // namespace
