#include "cli/CliMemoryRun.h"

#include "cli/CliAdvice.h"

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
    : m_command(command), m_options(options), m_session(options.session), m_progressOut(stderr),
      m_terminal(!CliQuiet() && CliIsTerminal(stderr)) {}

std::ostream& CliMemoryRun::Out() {
    EndBar();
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
    if (!m_session.Open(error)) return Fail(error), false;
    SearchOutcome found;
    if (!m_session.Identify(false, found, error)) return Fail(error), false;
    m_json["sampler"] = SamplerJson(m_session, found);
    Note() << "Sampler: " << SamplerLine(m_session, found) << "\n";
    CliTransferHost::InstallInterruptHandler();
    // While the sampler answers Wait the bar says so. Ctrl-C ends the pause only where the port then
    // honours it: after a request that changes the sampler its answer is waited for in full.
    m_hooks = std::make_unique<CScsiWaitHooks>(Port());
    m_hooks->SetSleep([this](uint32_t ms) {
        m_waiting = true;
        Draw();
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
    if (p.itemCount > 0)
        done = (p.item - 1 + (p.packetCount > 0 ? double(p.packet) / p.packetCount : 0.0)) / p.itemCount;
    done = std::clamp(done, 0.0, 1.0);
    const int filled = int(done * kWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '.');
    char text[200];
    if (p.itemCount > 0) {
        char packets[48] = "";
        if (p.packetCount > 0)
            std::snprintf(packets, sizeof packets, " packet %d/%d", p.packet, p.packetCount);
        char rate[48] = "";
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
    line.resize(77, ' ');
    std::fprintf(m_progressOut, "\r%s", line.c_str());
    std::fflush(m_progressOut);
    m_barDrawn = true;
}

void CliMemoryRun::EndBar() {
    if (m_barDrawn) {
        std::fputc('\n', m_progressOut);
        std::fflush(m_progressOut);
        m_barDrawn = false;
    }
}

int CliMemoryRun::Fail(const std::string& error) {
    std::cerr << "kestrova-cli " << m_command << ": " << PrintableText(error, true) << "\n";
    if (m_options.json) {
        m_json["outcome"] = "error";
        m_json["message"] = error;
        std::cout << JsonText(m_json) << "\n";
    }
    return 1;
}

int CliMemoryRun::UsageError(const std::string& error) {
    Fail(error);
    return 2;
}

int CliMemoryRun::Finish(const SamplerResult& result) {
    EndBar();
    std::string dumpError;
    const bool kept = m_session.WriteDump(dumpError);
    m_json["outcome"] = SamplerOutcomeName(result.outcome);
    m_json["message"] = result.message;
    if (result.code != 0) {
        m_json["code"] = result.code;
        m_json["reply"] = CliReplyJson(result.code);
    }
    if (result.error != SamplerError::None) m_json["error"] = SamplerErrorName(result.error);
    if (result.advice != SamplerAdvice::None) m_json["advice"] = CliAdviceText(result.advice);
    if (result.rejection != 0 || result.rejectionSub != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%04x/%04x", unsigned(result.rejection),
                      unsigned(result.rejectionSub));
        m_json["rejection"] = text;
    }
    if (m_options.json) std::cout << JsonText(m_json) << "\n";
    if (!result.message.empty()) {
        std::string text = result.message;
        if (const std::string advice = CliAdviceText(result.advice); !advice.empty())
            text += "\n(" + advice + ")";
        std::cerr << "kestrova-cli " << m_command << ": " << PrintableText(text, true) << "\n";
    }
    if (result.code != 0 && result.outcome != SamplerOutcome::Cancelled)
        std::cerr << "kestrova-cli " << m_command << ": " << CliReplyText(result.code) << "\n";
    if (!kept) std::cerr << "kestrova-cli " << m_command << ": " << dumpError << "\n";
    if (result.outcome == SamplerOutcome::Cancelled) {
        std::cerr << "kestrova-cli " << m_command << ": cancelled\n";
        return 130;
    }
    return result.Completed() && kept ? 0 : 1;
}
