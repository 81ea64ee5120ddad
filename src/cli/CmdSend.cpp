#include <CLI/CLI.hpp>
#include <memory>

#include "cli/CliCommand.h"
#include "cli/CliMidi.h"
#include "cli/CliSendRun.h"
#include "emulator/EmulatorDescription.h"
#include "settings/PacketPauseSetting.h"

namespace {

CliCommandRegistrar sendCommand{
    {"send", [](CLI::App& app) {
         auto options = std::make_shared<SendOptions>();
         auto* command = app.add_subcommand("send", "Send WAV files, instruments (.sfz, .sf2) or every .wav "
                                                    "file of a folder to the sampler in one batch");
         command->add_option("files", options->paths, "WAV files or folders, sent in the order given")
             ->required();
         AddSessionOptions(command, options->session);
         AddConvertOptions(command, options->convert);
         command->add_flag("--json", options->json,
                           "Print the outcome as one JSON object (progress goes to stderr)");
         AddListOptions(command, options->list);
         AddInstrumentOptions(command, options->instrument);
         command->add_flag("--skip-invalid", options->skipInvalid,
                           "Leave out files the sampler cannot take instead of stopping");
         command
             ->add_option(
                 "--packet-pause,--poll-delay", options->packetPause,
                 "Milliseconds between a data packet and the fetch of its reply, 0 to 1000 (default: "
                 "the stored \"Pause between packets\", else 10; 0 = no pause)")
             ->check(CLI::Range(0, kPacketPauseMax))
             ->type_name("MS");
         command
             ->add_option("--start-at", options->startAt,
                          "Number of the first sample in the sampler (default 1); the summary of a batch "
                          "that stopped early names the number to continue at")
             ->check(CLI::Range(1, 0xFFFFFF))
             ->type_name("NUMBER");
         command
             ->add_flag("--append", options->append,
                        "Send from the first free number after the highest one the sampler holds "
                        "(nothing it holds is replaced)")
             ->excludes("--start-at");
         command
             ->add_flag("--replace", options->replace,
                        "Send as numbers 1, 2, 3 ... even over samples the sampler holds (without it such a "
                        "batch is refused with status 2, naming them)")
             ->excludes("--append");
         CLI::Option* midi = AddMidiOptions(
             command, options->midi,
             "Send by MIDI Sample Dump Standard on this port instead of SCSI (mono 16-bit; about 45 s per "
             "second of 44.1 kHz audio); with --set-ranges, the port for the key ranges");
         (void)midi;
         command->add_flag("--set-ranges", options->setRanges,
                           "After the transfer, set each sample's key range, root key and fine tune by MIDI "
                           "parameter change (over SCSI when the sampler takes MIDI there, else on --midi) "
                           "and read them back");
         command->footer(
             "The batch never asks a question. Ctrl-C, SIGTERM or SIGHUP cancels it after the current\n"
             "command (a second one ends the program at once).\n"
             "Status 0 only when every sample arrived.\n"
             "--auto-tune, --renumber and --reset-all each set every root key: give one of them.\n\n"
             "--emulate BUS:\n" +
             std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunSend(*options); });
     }}};

} // namespace
