#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/OperationProgress.h"
#include "conversation/SamplerResult.h"

enum class BatchOutcome {
    None,      // no batch has run
    Completed, // every entry was transferred
    Cancelled, // Cancel was honoured
    Failed,    // the sampler, the bus or a file stopped the batch (message says what)
    Refused,   // the batch did not start: no identified sampler, or nothing valid to send
};

// A text for the user, with what stopped the batch and what to do about it.
struct TransferMessage {
    std::string text; // what happened, without advice
    SamplerError error = SamplerError::None;
    SamplerAdvice advice = SamplerAdvice::None;
};

// One sample that reached the sampler.
struct SentSample {
    int number = 0; // the number it was sent under
    std::string name;
    std::string path;
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::None;
    std::string message; // what happened (no advice), empty for a complete or cancelled batch
    SamplerError error = SamplerError::None;
    SamplerAdvice advice = SamplerAdvice::None;
    uint32_t code = 0;                        // the reply code that stopped it, when one did
    uint16_t rejection = 0, rejectionSub = 0; // of a Message Reject that holds them
    std::vector<SentSample> sent;
    int remaining = 0;   // entries left in the list
    int startNumber = 1; // the number the first sample of the batch went under
    int nextNumber = 0;  // after an early end with samples sent: where the next Transfer continues, else 0
    std::string continueNote; // says nextNumber and the rule, empty when nextNumber is 0
};

// The states a page shows for a batch.
enum class TransferState {
    Locked,  // Transfer pressed: the page's controls and the tabs are locked
    Sending, // the sampler answered: Cancel, the labels and the bars replace Transfer
    Idle,    // the batch is over: the progress controls are hidden, the page and the tabs unlocked
};

// Where the batch stands: the shared progress record and what the page's labels count; each front end
// words them.
struct TransferProgress {
    OperationProgress progress;
    bool packetKnown = false; // a sample's header was answered: packetNumber of progress.packetCount
    int32_t packetNumber = 0; // the packet the sampler asked for last (by SDS: the packets sent)
    std::string name;         // the sample in work
    int packetPos = 0;       // position of the packet bar (it steps once per answered packet)
    int samplesDone = 0;     // position of the total bar (it steps once per finished sample)
    bool newSample = false;  // the first report of a sample: its packet count is now known
};

// What a running batch reports, in the order it happens. The batch runs on the caller's thread (a
// worker in the desktop program); an observer that shows windows hands every call to its own thread.
class ITransferObserver {
  public:
    virtual ~ITransferObserver() = default;

    virtual void OnStateChanged(TransferState state) = 0;
    virtual void OnProgress(const TransferProgress& progress) = 0;
    // A text for the user (a message box with OK in the desktop program, its advice put in its words).
    virtual void OnMessage(const TransferMessage& message) = 0;
    // The sampler did not answer as expected: Preferences shows "Not Verified".
    virtual void OnNotVerified() = 0;
    // The sampler holds the first entry of the list: it leaves the list (TakeUpSentEntry).
    virtual void OnSampleSent(const SentSample& sample) = 0;
    // The sampler answered Wait; waits counts them in a row.
    virtual void OnSamplerBusy(int /*waits*/) {}
    // Last call of a batch: the list is restored with FinishBatchList.
    virtual void OnBatchEnded(const BatchResult& result) = 0;
};
