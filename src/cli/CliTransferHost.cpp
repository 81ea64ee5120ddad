#include "cli/CliTransferHost.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "transfer/CBatchTransfer.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
    // A second Ctrl-C is not caught: the program ends at once.
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

CliTransferHost::CliTransferHost(std::FILE* out, bool terminal) : m_out(out), m_terminal(terminal) {
    m_sleep = [this](int ms) { SleepWatchingCancel(ms); };
    m_cancelCheck = [] { return Interrupted(); };
}

void CliTransferHost::Attach(CBatchTransfer& batch, int pollDelayMs) {
    m_batch = &batch;
    batch.m_pollDelayMs = pollDelayMs;
}

void CliTransferHost::InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
}

bool CliTransferHost::Interrupted() {
    return g_interrupted != 0;
}

void CliTransferHost::SleepWatchingCancel(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Interrupted() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), until - std::chrono::steady_clock::now()));
    if (Interrupted() && m_batch != nullptr) m_batch->OnCancelTransfer();
}

void CliTransferHost::ShowProgressControls(bool shown) {
    if (!shown && m_terminal && m_drawn) {
        std::fputc('\n', m_out);
        std::fflush(m_out);
    }
    m_drawn = false;
}

void CliTransferHost::SetPacketRange(int max) {
    if (m_batch == nullptr) return;
    m_packets = max;
    m_packet = 0;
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
    Draw(false);
}

void CliTransferHost::SetTotalLabel(const std::string&) {
    // A finished sample shows all its packets (its last reply is End of Procedure, not a step).
    m_finished = m_batch != nullptr && m_batch->m_samplesDone > 0;
    Draw(false);
}

void CliTransferHost::ShowMessage(const std::string& text) {
    m_messages.push_back(text);
}

void CliTransferHost::Draw(bool) {
    if (!m_terminal || m_batch == nullptr || m_batch->m_samplesTotal == 0 || m_packets == 0) return;
    constexpr int kWidth = 30;
    double total = m_batch->m_samplesTotal;
    double part = m_finished ? 0.0 : double(std::min(m_packet, m_packets)) / m_packets;
    double done = std::min(1.0, (m_batch->m_samplesDone + part) / total);
    int filled = int(done * kWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '.');
    std::string name = m_batch->m_scratchEntry.m_strName.substr(0, 16);
    std::fprintf(m_out, "\r[%s] %3d%%  sample %d/%d  packet %d/%d  %-16s", bar.c_str(), int(done * 100),
                 int(m_finished ? m_batch->m_samplesDone : m_batch->m_samplesDone + 1),
                 int(m_batch->m_samplesTotal), m_finished ? m_packets : m_packet, m_packets, name.c_str());
    std::fflush(m_out);
    m_drawn = true;
}
