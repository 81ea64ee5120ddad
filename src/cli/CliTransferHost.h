#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "transfer/ITransferObserver.h"

class CSampleList;

// The batch's page on a terminal: a progress bar that redraws in place on a terminal, plain lines
// otherwise; messages are kept for the summary. It keeps the list as the page keeps it.
class CliTransferHost : public ITransferObserver {
  public:
    CliTransferHost(std::FILE* out, bool terminal, CSampleList& list);

    void OnStateChanged(TransferState state) override;
    void OnProgress(const TransferProgress& progress) override;
    void OnMessage(const TransferMessage& message) override;
    void OnNotVerified() override {}
    void OnSampleSent(const SentSample& sample) override;
    void OnSamplerBusy(int waits) override;
    void OnBatchEnded(const BatchResult& result) override;

    std::vector<TransferMessage> m_messages;

    // From now on Ctrl-C, SIGTERM and SIGHUP cancel (the second one ends the program at once); true once
    // one came.
    static void InstallInterruptHandler();
    static bool Interrupted();

  private:
    // final: the batch is over; the bar then shows what arrived, not what was attempted.
    void Draw(bool final);

    std::FILE* m_out;
    bool m_terminal;
    CSampleList& m_list;
    TransferProgress m_progress;
    BatchResult m_result;
    int m_packet = 0;
    int m_packets = 0;
    int m_rangeSample = 0; // the sample (1-based) that m_packet and m_packets count
    int m_waits = 0;       // Wait replies in a row
    int m_sent = 0;        // samples that arrived
    bool m_drawn = false;
    bool m_finished = false; // the current sample has ended
    std::chrono::steady_clock::time_point m_lastDraw;
};
