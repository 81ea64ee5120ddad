#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "transfer/CLoopTransferHost.h"

class CBatchTransfer;

// The batch's page on a terminal: a progress bar that redraws in place on a terminal, plain lines
// otherwise; messages are kept for the summary. Ctrl-C presses Cancel at the next poll.
class CliTransferHost : public CLoopTransferHost {
  public:
    CliTransferHost(std::FILE* out, bool terminal);
    // The batch this host shows; the poll delay is the sampler's time before its reply is fetched.
    void Attach(CBatchTransfer& batch, int pollDelayMs);

    void ShowProgressControls(bool shown) override;
    void SetPacketRange(int max) override;
    void StepPacket() override;
    void SetTotalLabel(const std::string& text) override;
    void ShowMessage(const std::string& text) override;

    std::vector<std::string> m_messages;

    // From now on Ctrl-C, SIGTERM and SIGHUP cancel (the second one ends the program at once); true once
    // one came.
    static void InstallInterruptHandler();
    static bool Interrupted();
    // Sleeps in short slices and presses Cancel as soon as Ctrl-C was pressed.
    void SleepWatchingCancel(int ms);
    // The port's sleep between Wait replies: says that the sampler is busy, then sleeps as above.
    void SleepInWait(int ms);

  private:
    // final: the batch is over; the bar then shows what arrived, not what was attempted.
    void Draw(bool final);

    CBatchTransfer* m_batch = nullptr;
    std::FILE* m_out;
    bool m_terminal;
    int m_packet = 0;
    int m_packets = 0;
    int m_rangeSample = 0; // the sample (1-based) that m_packet and m_packets count
    int m_waits = 0;       // Wait replies in a row
    bool m_drawn = false;
    bool m_finished = false; // the current sample has arrived
};
