#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/CancelToken.h"
#include "cli/CliAdvice.h"
#include "cli/CliCancel.h"
#include "cli/CliCommand.h"
#include "cli/CliCommandIntake.h"
#include "cli/CliConversion.h"
#include "cli/CliDocument.h"
#include "cli/CliInstrument.h"
#include "cli/CliIntake.h"
#include "cli/CliListOptions.h"
#include "cli/CliMemoryRun.h"
#include "cli/CliMidi.h"
#include "cli/CliMidiRanges.h"
#include "cli/CliMidiSend.h"
#include "cli/CliOutput.h"
#include "cli/CliPlatform.h"
#include "cli/CliReply.h"
#include "cli/CliSampler.h"
#include "cli/CliSession.h"
#include "cli/CliTransferHost.h"
#include "cli/CliUsage.h"
#include "cli/CliVerbosity.h"
#include "conversation/CSamplerConversation.h"
#include "emulator/EmulatorDescription.h"
#include "memory/ReplacedSamples.h"
#include "memory/SamplerMemoryList.h"
#include "samples/CSampleList.h"
#include "samples/EntryNotes.h"
#include "scsi/CScsiPort.h"
#include "settings/PacketPauseSetting.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/TransferTexts.h"

namespace {

struct SendOptions {
    CliSessionOptions session;
    std::vector<std::string> paths;
    bool json = false;
    CliListOptions list;
    CliInstrumentOptions instrument;
    bool skipInvalid = false;
    int packetPause = -1; // -1: the stored setting
    int startAt = 0;      // 0: number 1
    bool append = false;
    bool replace = false; // the list's numbers over samples the sampler holds
    CliConvertOptions convert;
    CliMidiOptions midi;
    bool setRanges = false; // after the batch, key ranges and tuning by MIDI parameter change
};

// One failure before the batch: the error on standard error, and the document under --json.
int Fail(const SendOptions& options, CliDocument& document, const CliResult& result) {
    std::string text = result.message;
    if (!result.adviceText.empty()) text += "\n(" + result.adviceText + ")";
    std::cerr << "kestrova-cli send: " << PrintableText(text, true) << "\n";
    document.SetResult(result);
    if (options.json) document.Print();
    return result.ExitStatus();
}

// The samples the batch would replace, and nothing sent: exit status 2, as for a usage error.
int RefuseReplacing(const SendOptions& options, CliDocument& document,
                    const std::vector<SmdiSampleHeader>& replaced) {
    std::string names;
    CliJson held = CliJson::array();
    for (const SmdiSampleHeader& s : replaced) {
        names += (names.empty() ? "" : ", ") + std::to_string(s.number) + " (" + s.name + ")";
        held.push_back({{"number", s.number}, {"name", s.name}});
    }
    document["replaced"] = held;
    Fail(options, document,
         CliFailure(CliOutcome::Refused, "would-replace",
                    "the sampler holds samples the batch would replace: " + names +
                        "; nothing was sent. Send with --replace to replace them, or with --append to send "
                        "after the last sample",
                    ""));
    return 2;
}

CliJson ListJson(const CSampleList& list, const CliConversion& conversion) {
    CliJson entries = CliJson::array();
    for (const auto& e : list.m_sampleList)
        entries.push_back(SampleRowJson(e, conversion.FileJson(e.m_strPath, &e)));
    return entries;
}

int RunSend(const SendOptions& options) {
    if (std::string usage = ListOptionsError(options.list); !usage.empty())
        return CliUsageError("send", usage, options.json);
    CliDocument result("send");
    result["sampler"] = nullptr;
    result["sent"] = CliJson::array();
    result["left_out"] = CliJson::array();
    std::ostream& out = CliNotes();

    CSampleList list;
    CliConversion conversion(options.convert, stderr);
    conversion.Attach(list);
    IntakeReport intake = AddCommandPaths(list, options.paths, conversion, options.instrument, "send");
    result.AddProblems(intake.problems);
    if (conversion.Cancelled()) {
        // Nothing was sent yet: Ctrl-C during a conversion ends the command there.
        return Fail(options, result,
                    CliFailure(CliOutcome::Cancelled, "cancelled", "cancelled", "run-again"));
    }
    std::vector<std::string> notes = ReportListConversion(list, conversion, "send");
    notes.insert(notes.begin(), intake.notes.begin(), intake.notes.end());
    result["notes"] = notes;
    std::string error;
    ApplyListOptions(options.list, list);
    result["remaining"] = ListJson(list, conversion);
    // As info says it: audio cut short, a loop that does not fit, was moved or is sent forward.
    for (const auto& e : list.m_sampleList)
        if (const std::string note = ReadNote(e); !note.empty())
            std::cerr << "kestrova-cli send: " << PrintableText(e.m_strPath) << ": " << note << "\n";
    if (!options.json) {
        for (const auto& e : list.m_sampleList)
            std::cout << PrintableText(EntryLine(e)) << "\n";
        std::cout << ListReadyLine(list) << "\n";
    }

    int invalid = 0;
    for (const auto& e : list.m_sampleList)
        invalid += e.m_bValid ? 0 : 1;
    if (invalid > 0 && options.skipInvalid) {
        CliJson leftOut = CliJson::array();
        for (const auto& e : list.m_sampleList)
            if (!e.m_bValid) leftOut.push_back(SampleRowJson(e, conversion.FileJson(e.m_strPath, &e)));
        if (!options.json)
            for (const auto& e : list.m_sampleList)
                if (!e.m_bValid) std::cout << "Left out: " << PrintableText(e.m_strPath) << "\n";
        result["left_out"] = leftOut;
        list.OnEraseInvalid();
        out << "Left out " << invalid << " invalid sample(s)\n";
    } else if (invalid > 0) {
        return Fail(options, result,
                    CliFailure(CliOutcome::Refused, "invalid-entries",
                               std::to_string(invalid) +
                                   " sample(s) cannot go to the sampler (marked INVALID above); convert them "
                                   "to 16 bits, mono or stereo, 2000 to 48001 Hz, or leave them out with "
                                   "--skip-invalid",
                               "fix-list"));
    }
    if (list.m_sampleList.empty()) {
        const std::string why = ProblemSummary(intake.problems);
        return Fail(options, result,
                    CliFailure(CliOutcome::Refused, "nothing-to-send",
                               why.empty() ? "no WAV file to send" : "no WAV file to send: " + why,
                               intake.problems.empty() ? "fix-list" : "check-files"));
    }
    for (const auto& e : list.m_sampleList) {
        if (e.m_nRootKey <= 127) continue;
        const std::string key = std::to_string(e.m_nRootKey);
        return Fail(
            options, result,
            CliFailure(CliOutcome::Refused, "root-key",
                       options.list.autoTune
                           ? e.m_strPath + ": its detected pitch gives the root key " + key +
                                 ", which is no key from 0 to 127; send it without --auto-tune (with "
                                 "--reset-all NOTE or --renumber NOTE)"
                           : e.m_strPath + " has the root key " + key +
                                 ", which is no key from 0 to 127; give it one with --reset-all NOTE, "
                                 "--renumber NOTE or --auto-tune",
                       "fix-list"));
    }

    CliSession session(options.session);
    if (!session.Open(error)) {
        if (!session.StoppedWaiting()) return Fail(options, result, session.Failure(error));
        std::cerr << "kestrova-cli send: cancelled\n";
        return Fail(options, result, CliFailure(CliOutcome::Cancelled, "cancelled", error, "run-again"));
    }
    // --midi without --set-ranges: the samples go by the Sample Dump Standard, and SCSI is not used.
    if (!options.midi.port.empty() && !options.setRanges) {
        if (options.append)
            return CliUsageError("send",
                                 "--append needs SCSI to read what the sampler holds; give --start-at N "
                                 "with --midi",
                                 options.json);
        const CliResult sds =
            SendOverSds(session, options.midi, list.m_sampleList, options.startAt, options.json, result);
        result["remaining"] = ListJson(list, conversion);
        if (!sds.Completed()) return Fail(options, result, sds);
        if (!sds.message.empty()) std::cerr << "kestrova-cli send: " << sds.message << "\n";
        result.SetResult(sds);
        if (options.json) result.Print();
        return 0;
    }
    SearchOutcome found;
    if (!session.Identify(false, found, error)) return Fail(options, result, session.Failure(error));
    result["sampler"] = SamplerJson(session, found);
    out << "Sampler: " << SamplerLine(session, found) << "\n";
    if (!session.SettingsError().empty())
        std::cerr << "kestrova-cli send: " << PrintableText(session.SettingsError()) << "\n";

    int32_t startNumber = 0;
    // With --append the list's conversation lasts through the batch, whose own re-uses its lock: no other
    // program sends between them. The list's numbers (no --start-at) read what the sampler holds first, and
    // replace none of it unasked.
    std::unique_ptr<CSamplerConversation> held;
    if (options.append || (!options.replace && options.startAt == 0)) {
        held = std::make_unique<CSamplerConversation>(*session.GetScsiPort(), session.Search(),
                                                      CliCancelToken());
        // What the sampler holds decides where the batch begins, so nothing it holds is replaced.
        MemoryListResult listed = ListSamplerMemory(*held, {});
        if (!listed.result.Completed()) {
            CliResult failed = CliResultFromSampler(listed.result);
            failed.message = std::string(options.append ? "--append" : "send") +
                             " could not read what the sampler holds: " + listed.result.message;
            if (listed.result.code != 0) failed.message += "\n" + CliReplyText(listed.result.code);
            return Fail(options, result, failed);
        }
        if (options.append) {
            startNumber = listed.samples.empty() ? 1 : int32_t(listed.samples.back().number) + 1;
            // The sampler would refuse the number, and its refusal reads like a write protection.
            if (startNumber > int32_t(kMemoryListLastNumber))
                return Fail(
                    options, result,
                    CliFailure(CliOutcome::Refused, "start-number",
                               "--append: the sampler holds sample " + std::to_string(startNumber - 1) +
                                   ", the last number; no number comes after it. Delete samples it need "
                                   "not keep, or give --start-at a number that is free (kestrova-cli list "
                                   "shows them); nothing was sent",
                               "other-number"));
            out << "Sending after the last sample the sampler holds, from number " << startNumber << "\n";
        } else if (const auto replaced =
                       SamplesReplaced(listed.samples, 1, int64_t(list.m_sampleList.size()));
                   !replaced.empty()) {
            return RefuseReplacing(options, result, replaced);
        }
    }

    const std::list<SampleEntry> listed = list.m_sampleList; // the batch takes the sent entries out
    CliTransferHost host(stderr, !CliQuiet() && CliIsTerminal(stderr), list);
    CBatchTransfer batch(list, session, session.Search());
    batch.m_packetPauseMs =
        options.packetPause >= 0 ? options.packetPause : ReadPacketPause(session.Settings());
    batch.m_startNumber = options.append ? startNumber : options.startAt;
    CliTransferHost::InstallInterruptHandler();
    const BatchResult r = batch.Run(host, CliCancelToken());

    MidiRangeStep ranges;
    std::ostringstream rangeReport; // printed after the batch's summary
    if (options.setRanges && r.outcome != BatchOutcome::Cancelled) {
        ranges = SetRangesAfterBatch(session, found, options.midi, listed, r.sent, rangeReport);
        ranges.json["schema"] = kCliJsonSchema;
        result["ranges"] = ranges.json;
    }
    std::string dumpError, keepError;
    bool dumped = session.WriteDump(dumpError);
    const CliSession::Kept kept = session.KeepMemory(keepError);

    CliJson sent = CliJson::array();
    for (const auto& s : r.sent)
        sent.push_back({{"number", s.number}, {"name", s.name}, {"path", s.path}});
    CliResult outcome = CliResultFromBatch(r);
    if (outcome.Completed() && !intake.problems.empty())
        outcome = CliFailure(CliOutcome::Partial, "not-done",
                             "Sent " + std::to_string(r.sent.size()) + " of " +
                                 std::to_string(r.sent.size() + intake.problems.size()) + ": " +
                                 ProblemSummary(intake.problems),
                             "check-files");
    if (outcome.Completed() && !dumped)
        outcome = CliFailure(CliOutcome::Failed, "not-written", dumpError, "choose-folder");
    if (outcome.Completed() && options.setRanges && !ranges.allReadBack)
        outcome = CliFailure(CliOutcome::Partial, "not-done",
                             "the key ranges and tuning were not all read back as set", "try-again");
    const bool lost = kept == CliSession::Kept::Failed;
    if (kept != CliSession::Kept::Kept)
        result.AddProblem(
            {session.Options().emulateMemory, lost ? "memory-not-kept" : "memory-not-flushed", keepError});
    if (lost) {
        // The samples did not last: the next command finds the sampler as it was.
        outcome = CliFailure(CliOutcome::Failed, "file-write", keepError, "check-file");
        sent = CliJson::array();
    }
    result.SetResult(outcome);
    result["start_number"] = r.startNumber;
    result["continue_at"] = r.nextNumber > 0 && !lost ? CliJson(r.nextNumber) : CliJson(nullptr);
    result["sent"] = sent;
    result["remaining"] = ListJson(list, conversion);
    if (!session.Options().emulateDump.empty())
        result["dump"] = dumped ? CliJson(session.Options().emulateDump) : CliJson(nullptr);

    if (options.json) {
        result.Print();
    } else if (lost) {
        std::cout << "Nothing was sent for good: " << PrintableText(keepError) << "\n";
    } else {
        const size_t asked = r.sent.size() + list.m_sampleList.size() + intake.problems.size();
        std::cout << "Sent " << r.sent.size() << " of " << asked << " sample(s) to the "
                  << SamplerLine(session, found);
        if (!intake.problems.empty()) std::cout << ": " << ProblemSummary(intake.problems);
        std::cout << "\n";
        for (const auto& s : r.sent)
            std::cout << "  sent as " << s.number << ": " << PrintableText(s.name) << " ("
                      << PrintableText(s.path) << ")\n";
        if (!list.m_sampleList.empty()) {
            // Numbers 1, 2 ... again would overwrite the samples this run has sent.
            if (r.nextNumber > 0)
                std::cout << "Not sent (" << list.m_sampleList.size() << "), send them with --start-at "
                          << r.nextNumber << " so that the samples sent stay in the sampler:\n";
            else
                std::cout << "Not sent (" << list.m_sampleList.size()
                          << "), send them again with the same command:\n";
            for (const auto& e : list.m_sampleList)
                std::cout << "  " << PrintableText(e.m_strPath) << "\n";
        }
        if (dumped && !session.Options().emulateDump.empty())
            std::cout << "What the emulated sampler received: " << session.Options().emulateDump
                      << "/manifest.json\n";
    }
    (options.json ? std::cerr : std::cout) << rangeReport.str();
    for (const auto& message : host.m_messages) {
        std::string text = message.text;
        if (const std::string advice = CliAdviceText(message.advice, "send again"); !advice.empty())
            text += "\n(" + advice + ")";
        std::cerr << "kestrova-cli send: " << PrintableText(text, true) << "\n";
    }
    if (r.code != 0 && r.outcome != BatchOutcome::Cancelled)
        std::cerr << "kestrova-cli send: " << CliReplyText(r.code) << "\n";
    if (r.outcome == BatchOutcome::Cancelled) std::cerr << "kestrova-cli send: cancelled\n";
    if (!dumped) std::cerr << "kestrova-cli send: " << dumpError << "\n";
    if (kept != CliSession::Kept::Kept)
        std::cerr << "kestrova-cli send: " << PrintableText(keepError) << "\n";
    return outcome.ExitStatus();
}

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
