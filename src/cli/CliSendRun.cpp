#include "cli/CliSendRun.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/CancelToken.h"
#include "cli/CliAdvice.h"
#include "cli/CliCancel.h"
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
#include "memory/ReplacedSamples.h"
#include "memory/SamplerMemoryList.h"
#include "samples/CSampleList.h"
#include "samples/EntryNotes.h"
#include "scsi/CScsiPort.h"
#include "settings/PacketPauseSetting.h"
#include "transfer/CBatchTransfer.h"

namespace {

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

// One run of send, step by step: the list as the files give it, the checks before anything goes out,
// where the batch begins, the batch, and what is said about it.
class CSendRun {
  public:
    explicit CSendRun(const SendOptions& options)
        : m_options(options), m_result("send"), m_conversion(options.convert, stderr) {
        m_result["sampler"] = nullptr;
        m_result["sent"] = CliJson::array();
        m_result["left_out"] = CliJson::array();
    }

    int Run();

  private:
    // What the batch left behind beside its result: the dump, the memory kept and the key ranges.
    struct AfterBatch {
        bool dumped = false;
        std::string dumpError, keepError;
        CliSession::Kept kept = CliSession::Kept::Kept;
        MidiRangeStep ranges;
        std::ostringstream rangeReport; // printed after the batch's summary
    };

    int Fail(const CliResult& result) { return ::Fail(m_options, m_result, result); }
    // Each step returns false when the command ends there, with m_status its exit status.
    bool ReadList();
    bool LeaveOutInvalid();
    bool CheckList();
    bool OpenSession(CliSession& session);
    int SendOverMidi(CliSession& session);
    bool FindStartNumber(CliSession& session, std::unique_ptr<CSamplerConversation>& held,
                         int32_t& startNumber);
    CliResult Outcome(const BatchResult& r, AfterBatch& after, CliJson& sent) const;
    void PrintSummary(const BatchResult& r, CliSession& session, const SearchOutcome& found,
                      const AfterBatch& after) const;
    void PrintMessages(const BatchResult& r, const CliTransferHost& host, const AfterBatch& after) const;

    const SendOptions& m_options;
    CliDocument m_result;
    CSampleList m_list;
    CliConversion m_conversion;
    IntakeReport m_intake;
    int m_status = 0;
};

bool CSendRun::ReadList() {
    m_conversion.Attach(m_list);
    m_intake = AddCommandPaths(m_list, m_options.paths, m_conversion, m_options.instrument, "send");
    m_result.AddProblems(m_intake.problems);
    if (m_conversion.Cancelled()) {
        // Nothing was sent yet: Ctrl-C during a conversion ends the command there.
        m_status = Fail(CliFailure(CliOutcome::Cancelled, "cancelled", "cancelled", "run-again"));
        return false;
    }
    std::vector<std::string> notes = ReportListConversion(m_list, m_conversion, "send");
    notes.insert(notes.begin(), m_intake.notes.begin(), m_intake.notes.end());
    m_result["notes"] = notes;
    ApplyListOptions(m_options.list, m_list);
    m_result["remaining"] = ListJson(m_list, m_conversion);
    // As info says it: audio cut short, a loop that does not fit, was moved or is sent forward.
    for (const auto& e : m_list.m_sampleList)
        if (const std::string note = ReadNote(e); !note.empty())
            std::cerr << "kestrova-cli send: " << PrintableText(e.m_strPath) << ": " << note << "\n";
    if (!m_options.json) {
        for (const auto& e : m_list.m_sampleList)
            std::cout << PrintableText(EntryLine(e)) << "\n";
        std::cout << ListReadyLine(m_list) << "\n";
    }
    return true;
}

bool CSendRun::LeaveOutInvalid() {
    int invalid = 0;
    for (const auto& e : m_list.m_sampleList)
        invalid += e.m_bValid ? 0 : 1;
    if (invalid == 0) return true;
    if (!m_options.skipInvalid) {
        m_status = Fail(CliFailure(CliOutcome::Refused, "invalid-entries",
                                   std::to_string(invalid) +
                                       " sample(s) cannot go to the sampler (marked INVALID above); convert "
                                       "them to 16 bits, mono or stereo, 2000 to 48001 Hz, or leave them out "
                                       "with --skip-invalid",
                                   "fix-list"));
        return false;
    }
    CliJson leftOut = CliJson::array();
    for (const auto& e : m_list.m_sampleList)
        if (!e.m_bValid) leftOut.push_back(SampleRowJson(e, m_conversion.FileJson(e.m_strPath, &e)));
    if (!m_options.json)
        for (const auto& e : m_list.m_sampleList)
            if (!e.m_bValid) std::cout << "Left out: " << PrintableText(e.m_strPath) << "\n";
    m_result["left_out"] = leftOut;
    m_list.OnEraseInvalid();
    CliNotes() << "Left out " << invalid << " invalid sample(s)\n";
    return true;
}

bool CSendRun::CheckList() {
    if (!LeaveOutInvalid()) return false;
    if (m_list.m_sampleList.empty()) {
        const std::string why = ProblemSummary(m_intake.problems);
        m_status = Fail(CliFailure(CliOutcome::Refused, "nothing-to-send",
                                   why.empty() ? "no WAV file to send" : "no WAV file to send: " + why,
                                   m_intake.problems.empty() ? "fix-list" : "check-files"));
        return false;
    }
    for (const auto& e : m_list.m_sampleList) {
        if (e.m_nRootKey <= 127) continue;
        const std::string key = std::to_string(e.m_nRootKey);
        m_status = Fail(CliFailure(CliOutcome::Refused, "root-key",
                                   m_options.list.autoTune
                                       ? e.m_strPath + ": its detected pitch gives the root key " + key +
                                             ", which is no key from 0 to 127; send it without --auto-tune "
                                             "(with --reset-all NOTE or --renumber NOTE)"
                                       : e.m_strPath + " has the root key " + key +
                                             ", which is no key from 0 to 127; give it one with --reset-all "
                                             "NOTE, --renumber NOTE or --auto-tune",
                                   "fix-list"));
        return false;
    }
    return true;
}

bool CSendRun::OpenSession(CliSession& session) {
    std::string error;
    if (session.Open(error)) return true;
    if (!session.StoppedWaiting()) {
        m_status = Fail(session.Failure(error));
    } else {
        std::cerr << "kestrova-cli send: cancelled\n";
        m_status = Fail(CliFailure(CliOutcome::Cancelled, "cancelled", error, "run-again"));
    }
    return false;
}

// --midi without --set-ranges: the samples go by the Sample Dump Standard, and SCSI is not used.
int CSendRun::SendOverMidi(CliSession& session) {
    if (m_options.append)
        return CliUsageError(
            "send", "--append needs SCSI to read what the sampler holds; give --start-at N with --midi",
            m_options.json);
    const CliResult sds = SendOverSds(session, m_options.midi, m_list.m_sampleList, m_options.startAt,
                                      m_options.json, m_result);
    m_result["remaining"] = ListJson(m_list, m_conversion);
    if (!sds.Completed()) return Fail(sds);
    if (!sds.message.empty()) std::cerr << "kestrova-cli send: " << sds.message << "\n";
    m_result.SetResult(sds);
    if (m_options.json) m_result.Print();
    return 0;
}

// With --append the list's conversation lasts through the batch, whose own re-uses its lock: no other
// program sends between them. The list's numbers (no --start-at) read what the sampler holds first, and
// replace none of it unasked.
bool CSendRun::FindStartNumber(CliSession& session, std::unique_ptr<CSamplerConversation>& held,
                               int32_t& startNumber) {
    startNumber = m_options.startAt;
    if (!m_options.append && (m_options.replace || m_options.startAt != 0)) return true;
    held = std::make_unique<CSamplerConversation>(*session.GetScsiPort(), session.Search(), CliCancelToken());
    // What the sampler holds decides where the batch begins, so nothing it holds is replaced.
    MemoryListResult listed = ListSamplerMemory(*held, {});
    if (!listed.result.Completed()) {
        CliResult failed = CliResultFromSampler(listed.result);
        failed.message = std::string(m_options.append ? "--append" : "send") +
                         " could not read what the sampler holds: " + listed.result.message;
        if (listed.result.code != 0) failed.message += "\n" + CliReplyText(listed.result.code);
        m_status = Fail(failed);
        return false;
    }
    if (!m_options.append) {
        const auto replaced = SamplesReplaced(listed.samples, 1, int64_t(m_list.m_sampleList.size()));
        if (replaced.empty()) return true;
        m_status = RefuseReplacing(m_options, m_result, replaced);
        return false;
    }
    startNumber = listed.samples.empty() ? 1 : int32_t(listed.samples.back().number) + 1;
    // The sampler would refuse the number, and its refusal reads like a write protection.
    if (startNumber > int32_t(kMemoryListLastNumber)) {
        m_status =
            Fail(CliFailure(CliOutcome::Refused, "start-number",
                            "--append: the sampler holds sample " + std::to_string(startNumber - 1) +
                                ", the last number; no number comes after it. Delete samples it need "
                                "not keep, or give --start-at a number that is free (kestrova-cli list "
                                "shows them); nothing was sent",
                            "other-number"));
        return false;
    }
    CliNotes() << "Sending after the last sample the sampler holds, from number " << startNumber << "\n";
    return true;
}

CliResult CSendRun::Outcome(const BatchResult& r, AfterBatch& after, CliJson& sent) const {
    CliResult outcome = CliResultFromBatch(r);
    if (outcome.Completed() && !m_intake.problems.empty())
        outcome = CliFailure(CliOutcome::Partial, "not-done",
                             "Sent " + std::to_string(r.sent.size()) + " of " +
                                 std::to_string(r.sent.size() + m_intake.problems.size()) + ": " +
                                 ProblemSummary(m_intake.problems),
                             "check-files");
    if (outcome.Completed() && !after.dumped)
        outcome = CliFailure(CliOutcome::Failed, "not-written", after.dumpError, "choose-folder");
    if (outcome.Completed() && m_options.setRanges && !after.ranges.allReadBack)
        outcome = CliFailure(CliOutcome::Partial, "not-done",
                             "the key ranges and tuning were not all read back as set", "try-again");
    if (after.kept == CliSession::Kept::Failed) {
        // The samples did not last: the next command finds the sampler as it was.
        outcome = CliFailure(CliOutcome::Failed, "file-write", after.keepError, "check-file");
        sent = CliJson::array();
    }
    return outcome;
}

void CSendRun::PrintSummary(const BatchResult& r, CliSession& session, const SearchOutcome& found,
                            const AfterBatch& after) const {
    if (after.kept == CliSession::Kept::Failed) {
        std::cout << "Nothing was sent for good: " << PrintableText(after.keepError) << "\n";
        return;
    }
    const std::list<SampleEntry>& left = m_list.m_sampleList;
    const size_t asked = r.sent.size() + left.size() + m_intake.problems.size();
    std::cout << "Sent " << r.sent.size() << " of " << asked << " sample(s) to the "
              << SamplerLine(session, found);
    if (!m_intake.problems.empty()) std::cout << ": " << ProblemSummary(m_intake.problems);
    std::cout << "\n";
    for (const auto& s : r.sent)
        std::cout << "  sent as " << s.number << ": " << PrintableText(s.name) << " ("
                  << PrintableText(s.path) << ")\n";
    if (!left.empty()) {
        // Numbers 1, 2 ... again would overwrite the samples this run has sent.
        if (r.nextNumber > 0)
            std::cout << "Not sent (" << left.size() << "), send them with --start-at " << r.nextNumber
                      << " so that the samples sent stay in the sampler:\n";
        else
            std::cout << "Not sent (" << left.size() << "), send them again with the same command:\n";
        for (const auto& e : left)
            std::cout << "  " << PrintableText(e.m_strPath) << "\n";
    }
    if (after.dumped && !session.Options().emulateDump.empty())
        std::cout << "What the emulated sampler received: " << session.Options().emulateDump
                  << "/manifest.json\n";
}

void CSendRun::PrintMessages(const BatchResult& r, const CliTransferHost& host,
                             const AfterBatch& after) const {
    (m_options.json ? std::cerr : std::cout) << after.rangeReport.str();
    for (const auto& message : host.m_messages) {
        std::string text = message.text;
        if (const std::string advice = CliAdviceText(message.advice, "send again"); !advice.empty())
            text += "\n(" + advice + ")";
        std::cerr << "kestrova-cli send: " << PrintableText(text, true) << "\n";
    }
    if (r.code != 0 && r.outcome != BatchOutcome::Cancelled)
        std::cerr << "kestrova-cli send: " << CliReplyText(r.code) << "\n";
    if (r.outcome == BatchOutcome::Cancelled) std::cerr << "kestrova-cli send: cancelled\n";
    if (!after.dumped) std::cerr << "kestrova-cli send: " << after.dumpError << "\n";
    if (after.kept != CliSession::Kept::Kept)
        std::cerr << "kestrova-cli send: " << PrintableText(after.keepError) << "\n";
}

int CSendRun::Run() {
    if (!ReadList() || !CheckList()) return m_status;
    CliSession session(m_options.session);
    if (!OpenSession(session)) return m_status;
    if (!m_options.midi.port.empty() && !m_options.setRanges) return SendOverMidi(session);
    SearchOutcome found;
    if (std::string error; !session.Identify(false, found, error)) return Fail(session.Failure(error));
    m_result["sampler"] = SamplerJson(session, found);
    CliNotes() << "Sampler: " << SamplerLine(session, found) << "\n";
    if (!session.SettingsError().empty())
        std::cerr << "kestrova-cli send: " << PrintableText(session.SettingsError()) << "\n";
    int32_t startNumber = 0;
    std::unique_ptr<CSamplerConversation> held;
    if (!FindStartNumber(session, held, startNumber)) return m_status;

    const std::list<SampleEntry> listed = m_list.m_sampleList; // the batch takes the sent entries out
    CliTransferHost host(stderr, !CliQuiet() && CliIsTerminal(stderr), m_list);
    CBatchTransfer batch(m_list, session, session.Search());
    batch.m_packetPauseMs =
        m_options.packetPause >= 0 ? m_options.packetPause : ReadPacketPause(session.Settings());
    batch.m_startNumber = startNumber;
    CliTransferHost::InstallInterruptHandler();
    const BatchResult r = batch.Run(host, CliCancelToken());

    AfterBatch after;
    if (m_options.setRanges && r.outcome != BatchOutcome::Cancelled) {
        after.ranges = SetRangesAfterBatch(session, found, m_options.midi, listed, r.sent, after.rangeReport);
        after.ranges.json["schema"] = kCliJsonSchema;
        m_result["ranges"] = after.ranges.json;
    }
    after.dumped = session.WriteDump(after.dumpError);
    after.kept = session.KeepMemory(after.keepError);

    CliJson sent = CliJson::array();
    for (const auto& s : r.sent)
        sent.push_back({{"number", s.number}, {"name", s.name}, {"path", s.path}});
    const CliResult outcome = Outcome(r, after, sent);
    const bool lost = after.kept == CliSession::Kept::Failed;
    if (after.kept != CliSession::Kept::Kept)
        m_result.AddProblem({session.Options().emulateMemory, lost ? "memory-not-kept" : "memory-not-flushed",
                             after.keepError});
    m_result.SetResult(outcome);
    m_result["start_number"] = r.startNumber;
    m_result["continue_at"] = r.nextNumber > 0 && !lost ? CliJson(r.nextNumber) : CliJson(nullptr);
    m_result["sent"] = sent;
    m_result["remaining"] = ListJson(m_list, m_conversion);
    if (!session.Options().emulateDump.empty())
        m_result["dump"] = after.dumped ? CliJson(session.Options().emulateDump) : CliJson(nullptr);
    if (m_options.json)
        m_result.Print();
    else
        PrintSummary(r, session, found, after);
    PrintMessages(r, host, after);
    return outcome.ExitStatus();
}

} // namespace

int RunSend(const SendOptions& options) {
    if (std::string usage = ListOptionsError(options.list); !usage.empty())
        return CliUsageError("send", usage, options.json);
    return CSendRun(options).Run();
}
