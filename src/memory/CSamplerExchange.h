#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "memory/SamplerMemoryResult.h"
#include "scsi/ScsiWaitHooks.h"

class CancelToken;
class CSamplerSearch;
class CScsiPort;
struct ScsiPortLocks;

// One conversation with the identified sampler for the memory operations: the safety gate, the device
// held for this program alone, Master Identify, then exchange after exchange. Cancel is looked at between
// exchanges and ends a Wait loop, except after a request that changes the sampler: then its answer is
// waited for, so that what the sampler did is known. A failed SCSI command makes the search forget the
// sampler, since it may be gone.
class CSamplerExchange {
  public:
    CSamplerExchange(CScsiPort& port, CSamplerSearch& search, const CancelToken& cancel);
    ~CSamplerExchange();
    CSamplerExchange(const CSamplerExchange&) = delete;
    CSamplerExchange& operator=(const CSamplerExchange&) = delete;

    // The gate and Master Identify; false with result filled (Refused, Failed or Cancelled). Once open,
    // a second call does nothing.
    bool Open(MemoryResult& result);
    // One SEND by send and one RECEIVE into reply (capacity bytes). false with result filled when the
    // exchange itself failed (SCSI error, Wait without end, Cancel during Wait); else code is the reply's.
    // mayHaveDone, for a request that changes the sampler ("deleted sample 3"): Cancel during its Wait
    // waits for the answer; when none comes the result is NotKnown and says the sampler may have done it.
    bool Exchange(const char* what, const std::function<uint8_t()>& send, uint8_t* reply, uint32_t capacity,
                  uint32_t& code, MemoryResult& result, const std::string& mayHaveDone = {});
    // Abort Procedure, so that the sampler leaves a procedure we stop in the middle; its answer is dropped.
    void Abort();
    bool Cancelled() const;
    // Fills result for a reply that is not the one expected (a Message Reject names its reason). write:
    // the step writes to the sampler, so a refusal may be its bulk protection.
    void Unexpected(const std::string& what, uint32_t code, const uint8_t* reply, uint32_t capacity,
                    MemoryResult& result, bool write = false) const;

    CScsiPort& Port() { return m_port; }

  private:
    CScsiPort& m_port;
    CSamplerSearch& m_search;
    const CancelToken& m_cancel;
    CScsiWaitHooks m_hooks;
    bool m_open = false;
    std::unique_ptr<ScsiPortLocks> m_locks; // the sampler, for this program alone while we talk to it
};

// The largest data packet we ask a sampler for when receiving (bytes of data, even).
inline constexpr uint32_t kReceivePacketLength = 32768;
