#include "cli/CliTransferHost.h"

#include "base/SamplerNameLength.h"
#include "cli/CliVerbosity.h"

#include <algorithm>

#include "base/CancelToken.h"
#include "cli/CliCancel.h"
#include "transfer/TransferListUpdate.h"

namespace {

// A bar redrawn for every packet would cost more than the packet at full speed.
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

// "812 KB/s" and "0:14 left"; empty until there is a measurement.
std::string RateWords(const OperationProgress& progress) {
    if (progress.bytesPerSecond <= 0.0) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.0f KB/s", progress.bytesPerSecond / 1024.0);
    return text;
}

std::string TimeLeftWords(const OperationProgress& progress) {
    const std::string clock = TimeLeftClock(progress);
    return clock.empty() ? clock : clock + " left";
}

} // namespace

CliTransferHost::CliTransferHost(std::FILE* out, bool terminal, CSampleList& list)
    : m_out(out), m_terminal(terminal), m_list(list) {}

void CliTransferHost::InstallInterruptHandler() {
    ArmCliCancel();
}

bool CliTransferHost::Interrupted() {
    return CliCancelToken().IsCancelled();
}

void CliTransferHost::OnStateChanged(TransferState) {}

void CliTransferHost::OnProgress(const TransferProgress& progress) {
    const bool ended = progress.samplesDone > m_progress.samplesDone;
    m_progress = progress;
    bool now = ended;
    if (progress.newSample) {
        m_packets = progress.progress.packetCount;
        m_packet = 0;
        m_waits = 0;
        m_rangeSample = progress.samplesDone + 1;
        m_finished = false;
        now = true;
    } else if (ended) {
        // A sample that failed is counted too; only the final bar speaks of it.
        if (m_sent < progress.samplesDone) return;
        m_finished = true;
        m_waits = 0;
    } else if (progress.packetPos != m_packet) {
        m_packet = progress.packetPos;
        m_waits = 0;
    }
    if (now || std::chrono::steady_clock::now() - m_lastDraw >= kRedrawInterval) Draw(false);
}

void CliTransferHost::OnMessage(const TransferMessage& message) {
    m_messages.push_back(message);
}

void CliTransferHost::OnSampleSent(const SentSample&) {
    ++m_sent;
    TakeUpSentEntry(m_list);
}

void CliTransferHost::OnSamplerBusy(int waits) {
    m_waits = waits;
    // A bar that stands still for seconds looks like a hang: say why.
    // Before the first bar (identification, the first header) a terminal gets the line too.
    if (waits == 1 && (!m_terminal || m_packets == 0) && !CliQuiet()) {
        std::fprintf(m_out,
                     "The sampler is busy (it answered Wait); asking again every 2 s, Ctrl-C cancels\n");
        std::fflush(m_out);
    }
    Draw(false);
}

void CliTransferHost::OnBatchEnded(const BatchResult& result) {
    FinishBatchList(m_list);
    m_result = result;
    if (m_terminal && m_drawn) {
        Draw(true);
        std::fputc('\n', m_out);
        std::fflush(m_out);
    }
    m_drawn = false;
}

void CliTransferHost::Draw(bool final) {
    const int total = m_progress.progress.itemCount;
    if (!m_terminal || total == 0 || m_packets == 0) return;
    m_lastDraw = std::chrono::steady_clock::now();
    constexpr int kWidth = 20;
    constexpr size_t kLine = 77; // one line of an 80-column terminal with room for an echoed ^C
    const int samplesDone = m_progress.samplesDone;
    int sample = m_finished ? samplesDone : samplesDone + 1;
    int packet = m_finished ? m_packets : m_packet;
    double part = m_finished ? 0.0 : double(std::min(m_packet, m_packets)) / m_packets;
    double done = std::min(1.0, (samplesDone + part) / total);
    std::string state = m_waits > 0 ? "busy (Wait)" : "";
    int packets = m_packets;
    std::string rate = RateWords(m_progress.progress);
    if (final) {
        const int arrived = int(m_result.sent.size());
        const bool completed = m_result.outcome == BatchOutcome::Completed;
        done = double(arrived) / total;
        state = completed ? "done" : m_result.outcome == BatchOutcome::Cancelled ? "cancelled" : "stopped";
        // The last sample counted arrived (a complete batch, or Cancel with its End of Procedure): all of
        // its packets. Else the sample the batch stopped at, with the packets it got so far.
        if (completed || arrived == samplesDone) {
            sample = std::max(arrived, 1);
            packet = m_packets;
        } else {
            sample = arrived + 1;
            packet = m_rangeSample == sample ? std::min(m_packet, m_packets) : 0;
            packets = m_rangeSample == sample ? m_packets : 0;
        }
    } else if (!rate.empty()) {
        const std::string left = TimeLeftWords(m_progress.progress);
        state += (state.empty() ? "" : " ") + rate + (left.empty() ? "" : " " + left);
    }
    if (final && !rate.empty()) state += " " + rate;
    int filled = int(done * kWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '.');
    std::string name = m_progress.name.substr(0, kSamplerNameLength);
    char text[256];
    std::snprintf(text, sizeof text, "[%s] %3d%% sample %d/%d packet %d/%d %s %s", bar.c_str(),
                  int(done * 100), sample, total, packet, packets, name.c_str(), state.c_str());
    std::string line = text;
    line.resize(kLine, ' ');
    std::fprintf(m_out, "\r%s", line.c_str());
    std::fflush(m_out);
    m_drawn = true;
}
