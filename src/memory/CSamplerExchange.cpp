#include "memory/CSamplerExchange.h"

#include <cstdio>
#include <vector>

#include "base/ByteOrder.h"
#include "base/CancelToken.h"
#include "detect/CSamplerSearch.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiReplies.h"
#include "transfer/TransferTexts.h"

namespace {

// A sampler that still holds a reply (of an operation cancelled during Wait) refuses the next SEND
// with sense key 09h, asc 80h.
bool ReplyStillWaiting(const CScsiPort& port) {
    const ScsiRequestBlock& r = port.LastRequest();
    return r.SRB_Status == SS_ERR && r.SRB_TargStat == 2 && (r.SenseArea[2] & 0x0F) == 0x09 &&
           r.SenseArea[12] == 0x80;
}

// Fetches the reply owed to an earlier, abandoned exchange, so that the sampler takes a SEND again. A reply
// longer than the buffer stays waiting after its header came: the rest is fetched too. The code of the
// last RECEIVE (SMDI_CANCELLED or SMDI_WAIT_TIMEOUT while the sampler still answers Wait).
uint32_t DropWaitingReply(CScsiPort& port) {
    std::vector<uint8_t> reply(128);
    uint32_t code = port.ReceiveMessage(reply.data(), uint32_t(reply.size()));
    if (code == SMDI_CANCELLED || code == SMDI_WAIT_TIMEOUT) return code;
    const uint32_t body = GetBe24(reply.data() + 8);
    if (port.LastRequest().SRB_Status == SS_COMP && body > reply.size() - kSmdiHeaderLength) {
        reply.resize(kSmdiHeaderLength + size_t(body));
        code = port.ReceiveMessage(reply.data(), uint32_t(reply.size()));
    }
    return code;
}

} // namespace

const char* MemoryOutcomeName(MemoryOutcome outcome) {
    switch (outcome) {
    case MemoryOutcome::Completed:
        return "completed";
    case MemoryOutcome::Cancelled:
        return "cancelled";
    case MemoryOutcome::Failed:
        return "failed";
    case MemoryOutcome::Refused:
        return "refused";
    }
    return "failed";
}

CSamplerExchange::CSamplerExchange(CScsiPort& port, CSamplerSearch& search, const CancelToken& cancel)
    : m_port(port), m_search(search), m_cancel(cancel), m_savedCancelWait(port.m_cancelWait) {
    m_port.m_cancelWait = [this] { return m_cancel.IsCancelled(); };
}

CSamplerExchange::~CSamplerExchange() {
    m_port.m_cancelWait = m_savedCancelWait;
}

bool CSamplerExchange::Cancelled() const {
    return m_cancel.IsCancelled();
}

bool CSamplerExchange::Open(MemoryResult& result) {
    // SEND (6) to anything but the identified sampler could be a write to a disk.
    if (!m_search.IsSamplerIdentified(m_port)) {
        result.outcome = MemoryOutcome::Refused;
        result.message = "No sampler is verified at the current SCSI address, so nothing was sent.\n"
                         "Please search for the sampler in Preferences !";
        return false;
    }
    if (Cancelled()) {
        result.outcome = MemoryOutcome::Cancelled;
        return false;
    }
    // Another program talking to the sampler now would mix its messages with ours.
    std::string inUse;
    m_locks = m_port.LockDevice(m_port.m_haId, m_port.m_target, m_port.m_lun, inUse);
    if (!m_locks) {
        result.outcome = MemoryOutcome::Refused;
        result.message = TransferTexts::SamplerInUse(inUse);
        return false;
    }
    uint8_t reply[128];
    uint32_t code = 0;
    uint8_t status = m_port.SendMasterIdentify();
    if (status != SS_COMP && ReplyStillWaiting(m_port)) {
        // Drop the reply owed to an earlier, abandoned exchange; Master Identify then starts afresh. While
        // the sampler still works on that one (Wait), a second Master Identify would only be refused.
        const uint32_t dropped = DropWaitingReply(m_port);
        if (dropped == SMDI_CANCELLED) {
            result.outcome = MemoryOutcome::Cancelled;
            return false;
        }
        if (dropped == SMDI_WAIT_TIMEOUT) {
            result.outcome = MemoryOutcome::Failed;
            result.code = dropped;
            result.message = TransferTexts::WaitGaveUp("Master Identify");
            return false;
        }
        status = m_port.SendMasterIdentify();
    }
    if (!Exchange(
            "Master Identify", [status] { return status; }, reply, sizeof reply, code, result))
        return false;
    if (code == SMDIM_SLAVEIDENTIFY) return true;
    result.outcome = MemoryOutcome::Failed;
    result.code = code;
    result.message = TransferTexts::CommunicationError(code);
    return false;
}

bool CSamplerExchange::Exchange(const char* what, const std::function<uint8_t()>& send, uint8_t* reply,
                                uint32_t capacity, uint32_t& code, MemoryResult& result) {
    code = SMDIM_UNKNOWN;
    if (send() != SS_COMP) {
        m_search.ForgetIdentification();
        result.outcome = MemoryOutcome::Failed;
        result.message = TransferTexts::ScsiError(what, m_port.LastErrorText());
        return false;
    }
    code = m_port.ReceiveMessage(reply, capacity);
    if (m_port.LastRequest().SRB_Status != SS_COMP) {
        m_search.ForgetIdentification();
        result.outcome = MemoryOutcome::Failed;
        result.message =
            TransferTexts::ScsiError((std::string("reply to ") + what).c_str(), m_port.LastErrorText());
        return false;
    }
    if (code == SMDI_CANCELLED) {
        result.outcome = MemoryOutcome::Cancelled;
        return false;
    }
    if (code == SMDI_WAIT_TIMEOUT) {
        result.outcome = MemoryOutcome::Failed;
        result.code = code;
        result.message = TransferTexts::WaitGaveUp(what);
        return false;
    }
    return true;
}

void CSamplerExchange::Abort() {
    uint8_t reply[128];
    if (m_port.SendAbortProcedure() == SS_COMP) m_port.ReceiveMessage(reply, sizeof reply);
}

void CSamplerExchange::Unexpected(const std::string& what, uint32_t code, const uint8_t* reply,
                                  uint32_t capacity, MemoryResult& result) const {
    result.outcome = MemoryOutcome::Failed;
    result.code = code;
    if (code == SMDIM_MESSAGEREJECT &&
        ParseRejectReply(reply, capacity, result.rejection, result.rejectionSub)) {
        char codes[16];
        std::snprintf(codes, sizeof codes, "%04x/%04x", unsigned(result.rejection),
                      unsigned(result.rejectionSub));
        result.message = "The sampler rejected the " + what + ": " +
                         RejectionText(result.rejection, result.rejectionSub) + " (" + codes + ").";
        if (result.rejection == 0x0002 && result.rejectionSub == 0x0002)
            result.message += "\nPlease make sure that Bulk protect Switch is Off !";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, ": 0x%x (%s)", unsigned(code), SmdiCodeDescription(code));
    result.message = "The sampler answered the " + what + " unexpectedly" + text +
                     " \nPlease try again or check Preferences !";
}
