#pragma once

#include <deque>
#include <functional>
#include <string>

#include "transfer/ITransferHost.h"

class CBatchTransfer;

// A host whose event loop is a plain loop: the timer and the posted steps wait in a queue and Run
// executes them in order until the batch is over. Used by the CLI, the tests and the benchmark;
// override the display functions to show something.
class CLoopTransferHost : public ITransferHost {
  public:
    // Runs queued steps until none is left. m_sleep is called with the timer's delay before each poll.
    void Run(CBatchTransfer& batch);
    // Transfer pressed, then Run.
    void RunBatch(CBatchTransfer& batch);

    void ArmPollTimer(int milliseconds) override;
    void Post(TransferStep step, int param) override;

    void ShowProgressControls(bool) override {}
    void SetPacketLabel(const std::string&) override {}
    void SetTotalLabel(const std::string&) override {}
    void SetPacketRange(int) override {}
    void SetPacketPos(int) override {}
    void StepPacket() override {}
    void SetTotalRange(int) override {}
    void SetTotalPos(int) override {}
    void StepTotal() override {}
    void RedrawProgress() override {}
    void ShowMessage(const std::string&) override {}
    void EnableControls(bool) override {}
    void AllowPageSwitch(bool) override {}

    // Sleep before a poll (nullptr or a delay of 0: no sleep). Called between steps; a CLI checks Ctrl-C
    // here.
    std::function<void(int ms)> m_sleep;
    // Called before every step; return true to press Cancel.
    std::function<bool()> m_cancelCheck;

    // More than one pending timer or step would mean two steps of a batch overlap.
    int m_maxPending = 0;

  private:
    struct Pending {
        bool timer = false;
        int delay = 0;
        TransferStep step = TransferStep::SendNextPacket;
        int param = 0;
    };
    std::deque<Pending> m_queue;
};
