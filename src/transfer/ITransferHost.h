#pragma once

#include <string>

struct BatchResult;

// The steps that one turn of the host's event loop runs (the page's posted messages).
enum class TransferStep {
    SendNextPacket, // SendPacket
    SampleDone,     // FinishSample; param non-zero ends the batch
    SendNextSample, // SendCurrentSample
};

// What the batch needs from the page that hosts it. Each step of CBatchTransfer ends by calling
// ArmPollTimer or Post exactly once (or by ending the batch), so no two steps ever overlap.
//
// A Qt page: ArmPollTimer starts a single-shot QTimer (10 ms) whose timeout calls
// CBatchTransfer::OnTimer; Post queues the call with QMetaObject::invokeMethod(this, ...,
// Qt::QueuedConnection) to CBatchTransfer::OnPosted. Both return at once. While the sampler answers
// Wait the port sleeps; a host that installs the port's sleep function can process events there.
class ITransferHost {
  public:
    virtual ~ITransferHost() = default;

    // One-shot poll timer (id 1); when it fires, the host calls OnTimer.
    virtual void ArmPollTimer(int milliseconds) = 0;
    // Runs OnPosted(step, param) on a later turn of the loop.
    virtual void Post(TransferStep step, int param) = 0;

    // true: hide Transfer (1022), show Cancel (1016), the labels 1026, 1027 and the bars 1024, 1025;
    // false: the other way round.
    virtual void ShowProgressControls(bool shown) = 0;
    virtual void SetPacketLabel(const std::string& text) = 0; // 1026: "Packet: %d/%d"
    virtual void SetTotalLabel(const std::string& text) = 0;  // 1027: "Total: %d/%d"
    // Bars 1024 (packets) and 1025 (samples): range 0..max, position, one step of 1.
    virtual void SetPacketRange(int max) = 0;
    virtual void SetPacketPos(int pos) = 0;
    virtual void StepPacket() = 0;
    virtual void SetTotalRange(int max) = 0;
    virtual void SetTotalPos(int pos) = 0;
    virtual void StepTotal() = 0;
    // Paint both bars now.
    virtual void RedrawProgress() = 0;

    // A message box with the OK button and the application title; returns when it is closed.
    virtual void ShowMessage(const std::string& text) = 0;
    // The page's controls of the locking list (the page applies the rule for the step edit and spin).
    virtual void EnableControls(bool enable) = 0;
    // The tab control's page-switching flag.
    virtual void AllowPageSwitch(bool allow) = 0;

    // The list's rows were rebuilt (an entry left the list, or the batch ended).
    virtual void ListChanged() {}
    // Debug trace lines ("Next PaketNumber: %d\n" ...).
    virtual void Trace(const std::string& /*line*/) {}
    // The batch is over (after the page was restored): what was sent and why it stopped.
    virtual void BatchEnded(const BatchResult& /*result*/) {}
};
