#include "cli/CliMemoryRun.h"

#include "cli/CliAdvice.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>
#include <thread>

#include "cli/CliCancel.h"
#include "cli/CliOutput.h"
#include "cli/CliPlatform.h"
#include "cli/CliReply.h"
#include "cli/CliSampler.h"
#include "cli/CliTransferHost.h"
#include "cli/CliVerbosity.h"
#include "emulator/EmulatorDescription.h"
#include "scsi/CScsiPort.h"

void AddMemoryCommandOptions(CLI::App* command, MemoryCommandOptions& options) {
    AddSessionOptions(command, options.session);
    command->add_flag("--json", options.json,
                      "Print the outcome as one JSON object (progress goes to stderr)");
}

CliMemoryRun::CliMemoryRun(const char* command, const MemoryCommandOptions& options)
    : m_json(command), m_command(command), m_options(options), m_session(options.session),
      m_progressOut(stderr), m_terminal(!CliQuiet() && CliIsTerminal(stderr)) {
    m_json["sampler"] = nullptr;
}

std::ostream& CliMemoryRun::Out() {
    EndBar();
    if (m_hold) return m_held;
    return m_options.json ? CliNotes() : std::cout;
}

std::ostream& CliMemoryRun::Note() {
    EndBar();
    return CliNotes();
}

const CancelToken& CliMemoryRun::Cancel() const {
    return CliCancelToken();
}

CScsiPort& CliMemoryRun::Port() {
    return *m_session.GetScsiPort();
}

bool CliMemoryRun::Start() {
    std::string error;
    if (!m_session.Open(error)) {
        if (!m_session.StoppedWaiting()) return m_startStatus = Fail(m_session.Failure(error)), false;
        m_startStatus = Fail(CliFailure(CliOutcome::Cancelled, "cancelled", error, "run-again"));
        std::cerr << "kestrova-cli " << m_command << ": cancelled\n";
        return false;
    }
    SearchOutcome found;
    if (!m_session.Identify(false, found, error)) return Fail(m_session.Failure(error)), false;
    m_json["sampler"] = SamplerJson(m_session, found);
    Note() << "Sampler: " << SamplerLine(m_session, found) << "\n";
    CliTransferHost::InstallInterruptHandler();
    // While the sampler answers Wait the bar says so. Ctrl-C ends the pause only where the port then
    // honours it: after a request that changes the sampler its answer is waited for in full.
    m_hooks = std::make_unique<CScsiWaitHooks>(Port());
    m_hooks->SetSleep([this](uint32_t ms) {
        m_waiting = true;
        Draw();
        // The request is out: a second Ctrl-C ends the program, and the sampler may still carry it out.
        if (m_changes)
            SetCliEndNote("kestrova-cli " + m_command +
                          ": ended while the sampler was busy with the request already sent; it may still "
                          "carry it out (kestrova-cli list shows what the sampler holds)");
        CScsiPort& port = Port();
        auto cancelled = [&] {
            return port.m_cancelWait && port.m_cancelWait() && CliTransferHost::Interrupted();
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!cancelled() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    return true;
}

MemoryProgress CliMemoryRun::Progress(const std::string& what) {
    return [this, what](const OperationProgress& p) {
        SetCliEndNote({});
        m_what = what;
        m_last = p;
        m_waiting = false;
        Draw();
    };
}

void CliMemoryRun::Draw() {
    if (!m_terminal || m_what.empty()) return;
    const OperationProgress& p = m_last;
    constexpr int kWidth = 20;
    double done = 0;
    // Items count from 1, so the current one adds only its share of packets: item 2 of 4 at packet
    // 50 of 100 gives (1 + 0.5) / 4 = 0.375, drawn as 7 of 20 marks and 37%.
    if (p.itemCount > 0)
        done = (p.item - 1 + (p.packetCount > 0 ? double(p.packet) / p.packetCount : 0.0)) / p.itemCount;
    // An item of 0 would give a negative share, and a negative length turned into size_t would be
    // huge.
    done = std::clamp(done, 0.0, 1.0);
    const int filled = int(done * kWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '.');
    char text[200];
    // Without an item count there is no share to draw; packet then counts the numbers asked and
    // item the samples found.
    if (p.itemCount > 0) {
        char packets[48] = "";
        if (p.packetCount > 0)
            std::snprintf(packets, sizeof packets, " packet %d/%d", p.packet, p.packetCount);
        char rate[48] = "";
        // 1500000 bytes per second read "1.5 MB/s", 250000 read "250 kB/s"; a rate of 0 is left
        // out.
        if (p.bytesPerSecond >= 1e6)
            std::snprintf(rate, sizeof rate, " %.1f MB/s", p.bytesPerSecond / 1e6);
        else if (p.bytesPerSecond > 0)
            std::snprintf(rate, sizeof rate, " %.0f kB/s", p.bytesPerSecond / 1e3);
        std::snprintf(text, sizeof text, "[%s] %3d%% %s %d/%d%s%s", bar.c_str(), int(done * 100),
                      m_what.c_str(), p.item, p.itemCount, packets, rate);
    } else {
        std::snprintf(text, sizeof text, "%s: %d numbers asked, %d samples found", m_what.c_str(), p.packet,
                      p.item);
    }
    std::string line = text;
    // A bar that stands still for seconds looks like a hang: say why.
    if (m_waiting) line += " busy (Wait)";
    // A fixed width overwrites what a longer line left behind, and it keeps the line from wrapping
    // on an 80-column terminal, where \r would return only to the start of the last row.
    line.resize(77, ' ');
    std::fprintf(m_progressOut, "\r%s", line.c_str());
    std::fflush(m_progressOut);
    m_barDrawn = true;
}

// Calling this again is harmless: the newline is written only if a bar was drawn since the last
// call.
void CliMemoryRun::EndBar() {
    if (m_barDrawn) {
        std::fputc('\n', m_progressOut);
        std::fflush(m_progressOut);
        m_barDrawn = false;
    }
}

int CliMemoryRun::Fail(const CliResult& result) {
    std::string text = result.message;
    if (!result.adviceText.empty()) text += "\n(" + result.adviceText + ")";
    std::cerr << "kestrova-cli " << m_command << ": " << PrintableText(text, true) << "\n";
    m_json.SetResult(result);
    if (m_options.json) m_json.Print();
    return result.ExitStatus();
}

int CliMemoryRun::UsageError(const std::string& error) {
    return Fail(CliUsage(error));
}

int CliMemoryRun::Finish(const SamplerResult& done, int doneCount) {
    EndBar();
    SamplerResult result = done;
    std::string dumpError, keepError;
    const bool dumped = m_session.WriteDump(dumpError);
    const CliSession::Kept kept = m_session.KeepMemory(keepError);
    const std::string& folder = m_options.session.emulateMemory;
    if (kept == CliSession::Kept::Failed) {
        // The change did not last: the next command finds the sampler as it was.
        result.outcome = SamplerOutcome::Failed;
        result.error = SamplerError::FileWrite;
        result.advice = SamplerAdvice::None;
        result.message = keepError;
        result.code = 0;
        for (const char* claim : {"deleted", "renamed"})
            if (m_json.Json().contains(claim)) m_json[claim] = CliJson::array();
        m_held.str({});
        m_json.AddProblem({folder, "memory-not-kept", keepError});
    }
    const std::vector<std::string> damaged = m_session.MemoryDamage();
    for (const std::string& line : damaged)
        m_json.AddProblem({folder, "damaged-sample", line});
    // A listing or backup that left a damaged sample out is not a whole one.
    if (!m_changes && !damaged.empty() && result.Completed()) {
        result.outcome = SamplerOutcome::Failed;
        result.error = SamplerError::Partial;
        result.message =
            damaged.front() +
            (damaged.size() > 1 ? " (and " + std::to_string(damaged.size() - 1) + " more damaged sample(s))"
                                : std::string());
    }
    if (m_hold) {
        (m_options.json ? CliNotes() : std::cout) << m_held.str();
        m_hold = false;
    }
    CliResult r = CliResultFromSampler(result);
    // A command that changes the sampler did what it was asked beside a damaged sample it left alone.
    const size_t notDone = m_json.ProblemCount() - (m_changes ? damaged.size() : 0);
    if (r.Completed() && notDone > 0)
        r = CliFailure(CliOutcome::Partial, "not-done",
                       std::to_string(notDone) + " of the things asked for could not be done", "check-files");
    if (r.outcome == CliOutcome::Partial && doneCount == 0) r.outcome = CliOutcome::Failed;
    if (!dumped && r.outcome != CliOutcome::Cancelled)
        r = CliFailure(CliOutcome::Failed, "not-written", dumpError, "choose-folder");
    // Kept, but not yet on the disk for certain: said, and no failure.
    if (kept == CliSession::Kept::KeptUnflushed) m_json.AddProblem({folder, "memory-not-flushed", keepError});
    m_json.SetResult(r);
    if (m_options.json) m_json.Print();
    if (!result.message.empty()) {
        std::string text = result.message;
        if (!r.adviceText.empty()) text += "\n(" + r.adviceText + ")";
        std::cerr << "kestrova-cli " << m_command << ": " << PrintableText(text, true) << "\n";
    }
    if (result.code != 0 && result.outcome != SamplerOutcome::Cancelled)
        std::cerr << "kestrova-cli " << m_command << ": " << CliReplyText(result.code) << "\n";
    if (!dumped) std::cerr << "kestrova-cli " << m_command << ": " << dumpError << "\n";
    if (kept == CliSession::Kept::KeptUnflushed)
        std::cerr << "kestrova-cli " << m_command << ": " << PrintableText(keepError, true) << "\n";
    if (result.outcome == SamplerOutcome::Cancelled)
        std::cerr << "kestrova-cli " << m_command << ": cancelled\n";
    return r.ExitStatus();
}
