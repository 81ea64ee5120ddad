#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <memory>

#include "cli/CliCommand.h"
#include "cli/CliMemoryRun.h"
#include "cli/CliOutput.h"
#include "emulator/EmulatorDescription.h"
#include "memory/SamplerMemoryEdit.h"

namespace {

struct RenameCommandOptions {
    MemoryCommandOptions memory;
    std::string number;
    std::string name;
};

int RunRename(const RenameCommandOptions& options) {
    CliMemoryRun run("rename", options.memory);
    uint32_t number = 0;
    const char* end = options.number.data() + options.number.size();
    auto [ptr, ec] = std::from_chars(options.number.data(), end, number);
    if (options.number.empty() || ec != std::errc() || ptr != end || number == 0 || number > 0xFFFFFF)
        return run.UsageError("\"" + options.number + "\" is not a sample number (1 to 16777215)");
    if (std::string why = SampleNameProblem(options.name); !why.empty()) return run.UsageError(why);
    if (!run.Start()) return run.StartStatus();
    run.HoldResultLines();
    SamplerResult result = RenameSample(run.Port(), run.Search(), number, options.name, run.Cancel());
    run.m_json["number"] = number;
    run.m_json["name"] = options.name;
    if (result.Completed() && !options.memory.json)
        run.Out() << "Renamed " << number << " to \"" << PrintableText(options.name) << "\"\n";
    return run.Finish(result);
}

CliCommandRegistrar renameCommand{
    {"rename", [](CLI::App& app) {
         auto options = std::make_shared<RenameCommandOptions>();
         auto* command =
             app.add_subcommand("rename", "Give a sample in the sampler a new name (1-16 characters)");
         command->add_option("number", options->number, "The sample's number")->required();
         command->add_option("name", options->name, "The new name")->required();
         AddMemoryCommandOptions(command, options->memory);
         command->footer("A bad number or name is a usage error (status 2).\n\n--emulate BUS:\n" +
                         std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunRename(*options); });
     }}};

} // namespace
