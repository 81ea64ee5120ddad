#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "samples/SampleEntry.h"
#include "transfer/ITransferHost.h"

class CSampleList;
class CSamplerSearch;
class CScsiPort;
class CWaveFile;
class IScsiPortHolder;
struct ScsiPortLocks;

enum class BatchOutcome {
    None,      // no batch has run
    Completed, // every entry was transferred
    Cancelled, // Cancel was honoured
    Failed,    // the sampler, the bus or a file stopped the batch (message says what)
    Refused,   // the batch did not start: no identified sampler, or nothing valid to send
};

// One sample that reached the sampler.
struct SentSample {
    int number = 0; // the number it was sent under
    std::string name;
    std::string path;
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::None;
    std::string message; // the text shown, empty for a complete or cancelled batch
    uint32_t code = 0;   // the reply code that stopped it, when one did
    std::vector<SentSample> sent;
    int remaining = 0; // entries left in the list
};

// The batch transfer of the Sample Transfer page, without a window. The page forwards its handlers:
// Transfer -> OnTransfer, Cancel -> OnCancelTransfer, the poll timer -> OnTimer, posted steps -> OnPosted.
// The list is the page's CSampleList; the view of that list shows the rows as they are rebuilt.
//
// Each entry is sent under the number the list showed when the batch started, and it leaves the list
// only once the sampler has confirmed it (End of Procedure): after any early end the list holds
// exactly the entries that were not transferred.
//
// No SMDI message goes out unless the search says the port's current address is an identified sampler.
// While a batch runs it owns the port's m_cancelWait (Cancel also ends a Wait loop); a host that wants
// to paint during Wait sets the port's m_waitSleep. A SCSI failure makes the search forget the sampler.
class CBatchTransfer {
  public:
    CBatchTransfer(ITransferHost& host, CSampleList& list, IScsiPortHolder& ports, CSamplerSearch& search);
    ~CBatchTransfer();
    CBatchTransfer(const CBatchTransfer&) = delete;
    CBatchTransfer& operator=(const CBatchTransfer&) = delete;

    // Handlers.
    void OnTransfer();
    void OnCancelTransfer();
    void OnTimer();
    void OnPosted(TransferStep step, int param);

    // Steps.
    int BeginBatch();
    void SendCurrentSample();
    void SendPacket();
    void PollReply();
    void FinishSample(bool abort);
    void EnablePageControls(bool enable);

    bool IsRunning() const { return m_running; }
    const BatchResult& Result() const { return m_result; }

    // Delay of the poll after each Data Packet (the sampler's time to take the packet in).
    int m_pollDelayMs = 10;

    // Batch state.
    CScsiPort* m_pScsiPort = nullptr;
    SampleEntry m_scratchEntry;
    std::unique_ptr<CWaveFile> m_pWaveFile;
    const uint8_t* m_pSampleData = nullptr; // little-endian 16-bit words of the open file
    uint8_t m_reply[128] = {};
    uint32_t m_packetLength = 0;
    uint32_t m_packetNumber = 0;
    int32_t m_packetCount = 0;
    uint32_t m_wordIndex = 0;
    bool m_highBytePending = true;
    uint32_t m_wordCount = 0;
    uint8_t m_padWords = 0;
    int32_t m_samplesDone = 0;
    int32_t m_samplesTotal = 0;
    int32_t m_sampleNumber = 0; // number of the current entry when the batch started
    bool m_cancelRequested = false;
    bool m_endAfterSample = false; // Cancel arrived with the sample's End of Procedure

  private:
    // Shows the text, and the page's not-verified state when the sampler answered unexpectedly.
    void Fail(const std::string& text, uint32_t code, bool notVerified);
    // A SCSI command failed: the sampler may be gone, so it must be identified again.
    void FailScsi(const char* what);
    // Receives a reply; false when the batch was ended (cancelled, bus error, Wait without end).
    bool TakeReply(const char* what, uint32_t& code);
    void EndBatch();
    // Every end of a batch: the sampler is free for other programs again, then the host hears of it.
    void Ended();

    ITransferHost& m_host;
    CSampleList& m_list;
    IScsiPortHolder& m_ports;
    CSamplerSearch& m_search;
    bool m_running = false;
    bool m_identifying = false; // inside the Master Identify exchange: Cancel already counts
    BatchResult m_result;
    std::unique_ptr<ScsiPortLocks> m_locks; // the sampler, for this program alone while the batch runs
};
