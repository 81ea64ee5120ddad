#include "conversation/CSamplerConversation.h"

#include <cstdio>
#include <vector>

#include "base/ByteOrder.h"
#include "base/CancelToken.h"
#include "base/CancellableSleep.h"
#include "conversation/ConversationTexts.h"
#include "detect/CSamplerSearch.h"
#include "scsi/CScsiPort.h"
#include "scsi/DebugTrace.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"
#include "smdi/SmdiReplies.h"

namespace {

// A sampler that still holds a reply (of an exchange cancelled during Wait) refuses the next SEND with
// sense key 09h, asc 80h.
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
    uint32_t code = ReceiveMessage(port, reply.data(), uint32_t(reply.size()));
    if (code == SMDI_CANCELLED || code == SMDI_WAIT_TIMEOUT) return code;
    const uint32_t body = GetBe24(reply.data() + 8);
    if (port.LastRequest().SRB_Status == SS_COMP && body > reply.size() - kSmdiHeaderLength) {
        reply.resize(kSmdiHeaderLength + size_t(body));
        code = ReceiveMessage(port, reply.data(), uint32_t(reply.size()));
    }
    return code;
}

} // namespace

CSamplerConversation::CSamplerConversation(CScsiPort& port, CSamplerSearch& search, const CancelToken& cancel)
    : m_port(port), m_search(search), m_cancel(cancel), m_hooks(port) {
    m_hooks.SetCancel([this] { return m_cancel.IsCancelled(); });
}

CSamplerConversation::~CSamplerConversation() = default;

void CSamplerConversation::SetWaitObserver(std::function<void(int)> observer) {
    m_waitObserver = std::move(observer);
    m_hooks.SetSleep([this](uint32_t ms) {
        if (m_waitObserver) m_waitObserver(++m_waits);
        if (m_hooks.EarlierSleep())
            m_hooks.EarlierSleep()(ms);
        else
            SleepUnlessCancelled(int(ms), m_cancel);
    });
}

bool CSamplerConversation::Cancelled() const {
    return m_cancel.IsCancelled();
}

bool CSamplerConversation::Admitted() const {
    return m_search.IsSamplerIdentified(m_port);
}

bool CSamplerConversation::Open(SamplerResult& result) {
    if (m_open) return true;
    if (!Admitted()) {
        result.Fail(SamplerError::NoSampler, ConversationTexts::NoSamplerIdentified());
        return false;
    }
    if (Cancelled()) {
        result.outcome = SamplerOutcome::Cancelled;
        return false;
    }
    // Another program talking to the sampler now would mix its messages with ours.
    std::string inUse;
    m_locks = m_port.LockDevice(m_port.m_haId, m_port.m_target, m_port.m_lun, inUse);
    if (!m_locks) {
        result.Fail(SamplerError::SamplerInUse, ConversationTexts::SamplerInUse(inUse));
        return false;
    }
    if (!Identify(result)) return false;
    if (Cancelled()) {
        result.outcome = SamplerOutcome::Cancelled;
        return false;
    }
    return m_open = true;
}

bool CSamplerConversation::Identify(SamplerResult& result) {
    uint8_t status = SendMasterIdentify(m_port);
    if (status != SS_COMP && ReplyStillWaiting(m_port)) {
        // Drop the reply owed to an earlier, abandoned exchange; Master Identify then ends whatever
        // procedure the sampler was in. While the sampler still works on that one (Wait), a second
        // Master Identify would only be refused.
        const uint32_t dropped = DropWaitingReply(m_port);
        if (dropped == SMDI_CANCELLED) {
            result.outcome = SamplerOutcome::Cancelled;
            return false;
        }
        if (dropped == SMDI_WAIT_TIMEOUT) {
            result.Fail(SamplerError::WaitGaveUp, ConversationTexts::WaitGaveUp("Master Identify"), dropped);
            return false;
        }
        if (m_port.LastRequest().SRB_Status != SS_COMP) {
            m_search.ForgetIdentification();
            result.Fail(SamplerError::Scsi,
                        ConversationTexts::ScsiError("reply to Master Identify", m_port.LastErrorText()));
            return false;
        }
        status = SendMasterIdentify(m_port);
    }
    uint8_t reply[128];
    uint32_t code = 0;
    if (!Exchange(
            "Master Identify", [status] { return status; }, reply, sizeof reply, code, result))
        return false;
    if (code == SMDIM_SLAVEIDENTIFY) return true;
    Unexpected("Master Identify", code, reply, sizeof reply, SamplerRequest::Reads, result);
    result.message = ConversationTexts::CommunicationError(code);
    return false;
}

bool CSamplerConversation::Exchange(const char* what, const std::function<uint8_t()>& send, uint8_t* reply,
                                    uint32_t capacity, uint32_t& code, SamplerResult& result,
                                    const std::string& mayHaveDone) {
    code = SMDIM_UNKNOWN;
    m_waits = 0;
    auto scsiError = [&](const std::string& step) {
        // The device may have gone or been replaced: nothing more goes to it until a new search.
        m_search.ForgetIdentification();
        result.Fail(SamplerError::Scsi, ConversationTexts::ScsiError(step, m_port.LastErrorText()));
        if (!mayHaveDone.empty()) result.message += ConversationTexts::MayHaveDone(mayHaveDone);
        return false;
    };
    // The request may have reached the sampler all the same.
    if (send() != SS_COMP) return scsiError(what);
    code = ReceiveMessage(m_port, reply, capacity);
    if (code == SMDI_CANCELLED && !mayHaveDone.empty()) {
        // The request is with the sampler: what it does with it is what the user must be told.
        CScsiWaitHooks settle(m_port);
        settle.SetCancel(nullptr);
        code = ReceiveMessage(m_port, reply, capacity);
        if (code == SMDI_WAIT_TIMEOUT || m_port.LastRequest().SRB_Status != SS_COMP) {
            m_replyOwed = code == SMDI_WAIT_TIMEOUT;
            result.Fail(SamplerError::NotKnown, ConversationTexts::NotKnown(what, mayHaveDone), code);
            return false;
        }
    }
    if (m_port.LastRequest().SRB_Status != SS_COMP) return scsiError(std::string("reply to the ") + what);
    if (code == SMDI_CANCELLED) {
        m_replyOwed = true;
        result.outcome = SamplerOutcome::Cancelled;
        return false;
    }
    if (code == SMDI_WAIT_TIMEOUT) {
        m_replyOwed = true;
        result.Fail(SamplerError::WaitGaveUp, ConversationTexts::WaitGaveUp(what), code);
        if (!mayHaveDone.empty()) result.message += ConversationTexts::MayHaveDone(mayHaveDone);
        return false;
    }
    return true;
}

void CSamplerConversation::Abort() {
    if (m_replyOwed || !Admitted()) {
        DebugTrace("Abort Procedure not sent\n");
        return;
    }
    if (SendAbortProcedure(m_port) != SS_COMP) {
        DebugTracef("Abort Procedure failed: %s\n", m_port.LastErrorText().c_str());
        return;
    }
    uint8_t reply[128];
    const uint32_t code = ReceiveMessage(m_port, reply, sizeof reply);
    if (code == SMDI_CANCELLED || code == SMDI_WAIT_TIMEOUT) m_replyOwed = true;
    if (code != SMDIM_ACK)
        DebugTracef("Abort Procedure answered 0x%x: %s\n", unsigned(code), m_port.LastErrorText().c_str());
}

void CSamplerConversation::Unexpected(const std::string& what, uint32_t code, const uint8_t* reply,
                                      uint32_t capacity, SamplerRequest request,
                                      SamplerResult& result) const {
    result.rejection = 0;
    result.rejectionSub = 0;
    if (code == SMDIM_MESSAGEREJECT &&
        ParseRejectReply(reply, capacity, result.rejection, result.rejectionSub)) {
        const uint16_t rejection = result.rejection, sub = result.rejectionSub;
        result.Fail(RefusalCategory(rejection, sub, request),
                    ConversationTexts::Refused(what, rejection, sub), code);
        return;
    }
    // A Message Reject without its reason says no more than that the sampler refused.
    result.Fail(code == SMDIM_MESSAGEREJECT ? SamplerError::Rejected : SamplerError::Unexpected,
                ConversationTexts::UnexpectedReply(what, code), code);
}
