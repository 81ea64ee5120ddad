#include "cli/CliTransferHost.h"

#include <chrono>
#include <thread>

#include "cli/CliCancel.h"
#include "scsi/CancelToken.h"
#include "transfer/CBatchTransfer.h"

CliTransferHost::CliTransferHost(std::FILE* out, bool terminal) : m_out(out), m_terminal(terminal) {
    m_sleep = [this](int ms) { SleepWatchingCancel(ms); };
    m_cancelCheck = [] { return Interrupted(); };
}

void CliTransferHost::Attach(CBatchTransfer& batch, int pollDelayMs) {
    m_batch = &batch;
    batch.m_pollDelayMs = pollDelayMs;
}

void CliTransferHost::InstallInterruptHandler() {
    ArmCliCancel();
}

bool CliTransferHost::Interrupted() {
    return CliCancelToken().IsCancelled();
}

void CliTransferHost::SleepWatchingCancel(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Interrupted() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), until - std::chrono::steady_clock::now()));
    if (Interrupted() && m_batch != nullptr) m_batch->OnCancelTransfer();
}

void CliTransferHost::SleepInWait(int ms) {
    // A bar that stands still for seconds looks like a hang: say why.
    // Before the first bar (identification, the first header) a terminal gets the line too.
    if (++m_waits == 1 && (!m_terminal || m_packets == 0)) {
        std::fprintf(m_out,
                     "The sampler is busy (it answered Wait); asking again every %d s, Ctrl-C cancels\n",
                     ms / 1000);
        std::fflush(m_out);
    }
    Draw(false);
    SleepWatchingCancel(ms);
}

void CliTransferHost::ShowProgressControls(bool shown) {
    if (!shown && m_terminal && m_drawn) {
        Draw(true);
        std::fputc('\n', m_out);
        std::fflush(m_out);
    }
    m_drawn = false;
}

void CliTransferHost::SetPacketRange(int max) {
    if (m_batch == nullptr) return;
    m_packets = max;
    m_packet = 0;
    m_waits = 0;
    m_rangeSample = int(m_batch->m_samplesDone + 1);
    m_finished = false;
    if (!m_terminal) {
        std::fprintf(m_out, "Sending %d/%d: %s (%d packets)\n", int(m_batch->m_samplesDone + 1),
                     int(m_batch->m_samplesTotal), m_batch->m_scratchEntry.m_strName.c_str(), max);
        std::fflush(m_out);
    }
    Draw(false);
}

void CliTransferHost::StepPacket() {
    ++m_packet;
    m_waits = 0;
    Draw(false);
}

void CliTransferHost::SetTotalLabel(const std::string&) {
    // A finished sample shows all its packets (its last reply is End of Procedure, not a step).
    m_finished = m_batch != nullptr && m_batch->m_samplesDone > 0;
    m_waits = 0;
    Draw(false);
}

void CliTransferHost::ShowMessage(const std::string& text) {
    m_messages.push_back(text);
}

void CliTransferHost::Draw(bool final) {
    if (!m_terminal || m_batch == nullptr || m_batch->m_samplesTotal == 0 || m_packets == 0) return;
    constexpr int kWidth = 20;
    constexpr size_t kLine = 77; // one line of an 80-column terminal with room for an echoed ^C
    const int total = int(m_batch->m_samplesTotal);
    int sample = int(m_finished ? m_batch->m_samplesDone : m_batch->m_samplesDone + 1);
    int packet = m_finished ? m_packets : m_packet;
    double part = m_finished ? 0.0 : double(std::min(m_packet, m_packets)) / m_packets;
    double done = std::min(1.0, (m_batch->m_samplesDone + part) / total);
    const char* state = m_waits > 0 ? "busy (Wait)" : "";
    int packets = m_packets;
    if (final) {
        const BatchResult& result = m_batch->Result();
        const int arrived = int(result.sent.size());
        const bool completed = result.outcome == BatchOutcome::Completed;
        done = double(arrived) / total;
        state = completed ? "done" : result.outcome == BatchOutcome::Cancelled ? "cancelled" : "stopped";
        // The last sample counted arrived (a complete batch, or Cancel with its End of Procedure): all of
        // its packets. Else the sample the batch stopped at, with the packets it got so far.
        if (completed || arrived == int(m_batch->m_samplesDone)) {
            sample = std::max(arrived, 1);
            packet = m_packets;
        } else {
            sample = arrived + 1;
            packet = m_rangeSample == sample ? std::min(m_packet, m_packets) : 0;
            packets = m_rangeSample == sample ? m_packets : 0;
        }
    }
    int filled = int(done * kWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '.');
    std::string name = m_batch->m_scratchEntry.m_strName.substr(0, 16);
    char text[256];
    std::snprintf(text, sizeof text, "[%s] %3d%% sample %d/%d packet %d/%d %s %s", bar.c_str(),
                  int(done * 100), sample, total, packet, packets, name.c_str(), state);
    std::string line = text;
    line.resize(kLine, ' ');
    std::fprintf(m_out, "\r%s", line.c_str());
    std::fflush(m_out);
    m_drawn = true;
}
