#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/CliCommand.h"
#include "cli/CliMemoryJson.h"
#include "cli/CliMemoryRun.h"
#include "emulator/EmulatorDescription.h"
#include "memory/SamplerMemoryList.h"

namespace {

int RunList(const MemoryCommandOptions& options) {
    CliMemoryRun run("list", options);
    if (!run.Start()) return run.StartStatus();
    MemoryListResult list =
        ListSamplerMemory(run.Port(), run.Search(), run.Progress("listing"), run.Cancel());
    CliJson samples = CliJson::array();
    for (const auto& h : list.samples)
        samples.push_back(MemoryEntryJson(h));
    run.m_json["samples"] = samples;
    run.m_json["requests"] = list.requests;
    if (!options.json && list.result.Completed()) {
        if (list.samples.empty()) {
            run.Out() << "The sampler holds no sample\n";
        } else {
            run.Out() << SampleHeaderTitle() << "\n";
            for (const auto& h : list.samples)
                std::cout << SampleHeaderLine(h) << "\n";
            std::cout << list.samples.size() << " sample(s)\n";
        }
    }
    return run.Finish(list.result);
}

CliCommandRegistrar listCommand{
    {"list", [](CLI::App& app) {
         auto options = std::make_shared<MemoryCommandOptions>();
         auto* command = app.add_subcommand("list", "List the samples the sampler holds");
         AddMemoryCommandOptions(command, *options);
         command->footer("--emulate BUS:\n" + std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunList(*options); });
     }}};

} // namespace
