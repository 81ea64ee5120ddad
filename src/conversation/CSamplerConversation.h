#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "conversation/SamplerResult.h"
#include "scsi/ScsiWaitHooks.h"

class CancelToken;
class CSamplerSearch;
class CScsiPort;
struct ScsiPortLocks;

// The one conversation with the identified sampler that the batch and the memory operations (and any
// further SMDI message, such as Transmit MIDI Message, through Exchange) go through:
// - the safety gate: nothing is sent unless the last search or verification identified this port's
//   current address as a supported sampler (SEND (6) to a disk is a write);
// - the device held for this program alone while it lasts (a lock this port already holds is re-used,
//   so a list and the batch after it keep one);
// - Master Identify, after the reply a cancelled conversation still owes is fetched and dropped;
// - Wait: the port sleeps and asks again up to its limit; Cancel ends a Wait and is looked at between
//   exchanges, except after a request that changes the sampler, whose answer is waited for;
// - every reply and transport error put into the one table of results (SamplerResult.h). A failed SCSI
//   command makes the search forget the sampler, since it may be gone.
class CSamplerConversation {
  public:
    CSamplerConversation(CScsiPort& port, CSamplerSearch& search, const CancelToken& cancel);
    ~CSamplerConversation();
    CSamplerConversation(const CSamplerConversation&) = delete;
    CSamplerConversation& operator=(const CSamplerConversation&) = delete;

    // The gate alone, for callers that check their own arguments before anything is held.
    bool Admitted() const;
    // The gate, the lock and Master Identify; false with result filled (Refused, Failed or Cancelled).
    // Once open, a second call does nothing.
    bool Open(SamplerResult& result);
    // One SEND by send and one RECEIVE into reply (capacity bytes). false with result filled when the
    // exchange itself failed (SCSI error, Wait past the limit, Cancel during Wait); else code is the reply's.
    // mayHaveDone, for a request that changes the sampler ("deleted sample 3"): Cancel during its Wait
    // waits for the answer; when none comes the result is NotKnown and says the sampler may have done it.
    bool Exchange(const char* what, const std::function<uint8_t()>& send, uint8_t* reply, uint32_t capacity,
                  uint32_t& code, SamplerResult& result, const std::string& mayHaveDone = {});
    // Fills result for a reply that is not the one the step expects: a Message Reject by its reason.
    void Unexpected(const std::string& what, uint32_t code, const uint8_t* reply, uint32_t capacity,
                    SamplerRequest request, SamplerResult& result) const;
    // Abort Procedure, so that the sampler leaves a procedure stopped in the middle; its answer is dropped.
    // Not sent while a reply is still owed (the sampler takes no SEND then; the next Master Identify ends
    // the procedure) or once the sampler is no longer identified.
    void Abort();
    bool Cancelled() const;
    // Called before each sleep of a Wait, with the Waits in a row of the current exchange.
    void SetWaitObserver(std::function<void(int waits)> observer);

    CScsiPort& Port() { return m_port; }

  private:
    bool Identify(SamplerResult& result);

    CScsiPort& m_port;
    CSamplerSearch& m_search;
    const CancelToken& m_cancel;
    CScsiWaitHooks m_hooks;
    std::function<void(int)> m_waitObserver;
    int m_waits = 0;
    bool m_open = false;
    bool m_replyOwed = false; // a Wait was left (Cancel or the limit): the sampler still holds a reply
    std::unique_ptr<ScsiPortLocks> m_locks;
};

// The largest data packet we ask a sampler for when receiving (bytes of data, even).
inline constexpr uint32_t kReceivePacketLength = 32768;
