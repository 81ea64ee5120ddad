#include "memory/CSamplerExchange.h"

#include <cstdio>
#include <vector>

#include "base/ByteOrder.h"
#include "base/CancelToken.h"
#include "detect/CSamplerSearch.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiReplies.h"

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

const char* MemoryErrorName(MemoryError error) {
    switch (error) {
    case MemoryError::None:
        return "";
    case MemoryError::NoSampler:
        return "no-sampler";
    case MemoryError::SamplerInUse:
        return "sampler-in-use";
    case MemoryError::Scsi:
        return "scsi";
    case MemoryError::WaitGaveUp:
        return "wait-gave-up";
    case MemoryError::Unexpected:
        return "unexpected-reply";
    case MemoryError::Rejected:
        return "rejected";
    case MemoryError::BadReply:
        return "bad-reply";
    case MemoryError::EndedEarly:
        return "ended-early";
    case MemoryError::NotKnown:
        return "not-known";
    case MemoryError::NoEnd:
        return "no-end";
    case MemoryError::Partial:
        return "partial";
    case MemoryError::BadName:
        return "bad-name";
    case MemoryError::FolderMissing:
        return "folder-missing";
    case MemoryError::FileWrite:
        return "file-write";
    }
    return "";
}

namespace {

void Set(MemoryResult& result, MemoryOutcome outcome, MemoryError error, MemoryAdvice advice,
         std::string message, uint32_t code = 0) {
    result.outcome = outcome;
    result.error = error;
    result.advice = advice;
    result.message = std::move(message);
    result.code = code;
}

std::string CodeText(uint32_t code) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%x (%s)", unsigned(code), SmdiCodeDescription(code));
    return text;
}

} // namespace

CSamplerExchange::CSamplerExchange(CScsiPort& port, CSamplerSearch& search, const CancelToken& cancel)
    : m_port(port), m_search(search), m_cancel(cancel), m_hooks(port) {
    m_hooks.SetCancel([this] { return m_cancel.IsCancelled(); });
}

CSamplerExchange::~CSamplerExchange() = default;

bool CSamplerExchange::Cancelled() const {
    return m_cancel.IsCancelled();
}

bool CSamplerExchange::Open(MemoryResult& result) {
    if (m_open) return true;
    // SEND (6) to anything but the identified sampler could be a write to a disk.
    if (!m_search.IsSamplerIdentified(m_port)) {
        Set(result, MemoryOutcome::Refused, MemoryError::NoSampler, MemoryAdvice::SearchAgain,
            "No sampler is verified at the current SCSI address, so nothing was sent.");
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
        Set(result, MemoryOutcome::Refused, MemoryError::SamplerInUse, MemoryAdvice::WaitForOther,
            "Another program is talking to the sampler, so nothing was sent: " + inUse);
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
            Set(result, MemoryOutcome::Failed, MemoryError::WaitGaveUp, MemoryAdvice::TryAgain,
                "Sampler Busy: the sampler kept answering Wait before the Master Identify and nothing more "
                "came.",
                dropped);
            return false;
        }
        status = m_port.SendMasterIdentify();
    }
    if (!Exchange(
            "Master Identify", [status] { return status; }, reply, sizeof reply, code, result))
        return false;
    if (code == SMDIM_SLAVEIDENTIFY) return m_open = true;
    Set(result, MemoryOutcome::Failed, MemoryError::Unexpected, MemoryAdvice::SearchAgain,
        "The device answered Master Identify with " + CodeText(code) + ", not as a sampler does.", code);
    return false;
}

bool CSamplerExchange::Exchange(const char* what, const std::function<uint8_t()>& send, uint8_t* reply,
                                uint32_t capacity, uint32_t& code, MemoryResult& result,
                                const std::string& mayHaveDone) {
    code = SMDIM_UNKNOWN;
    auto scsiError = [&](const std::string& step) {
        m_search.ForgetIdentification();
        Set(result, MemoryOutcome::Failed, MemoryError::Scsi, MemoryAdvice::SearchAgain,
            "SCSI Error during the " + step + ": " +
                (m_port.LastErrorText().empty() ? "the command failed" : m_port.LastErrorText()) + ".");
        if (!mayHaveDone.empty())
            result.message += " It is not known whether the sampler " + mayHaveDone + ".";
        return false;
    };
    if (send() != SS_COMP) {
        // The request may have reached the sampler all the same.
        return scsiError(what);
    }
    code = m_port.ReceiveMessage(reply, capacity);
    if (code == SMDI_CANCELLED && !mayHaveDone.empty()) {
        // The request is with the sampler: what it does with it is what the user must be told.
        CScsiWaitHooks settle(m_port);
        settle.SetCancel(nullptr);
        code = m_port.ReceiveMessage(reply, capacity);
        if (code == SMDI_WAIT_TIMEOUT || m_port.LastRequest().SRB_Status != SS_COMP) {
            Set(result, MemoryOutcome::Failed, MemoryError::NotKnown, MemoryAdvice::TryAgain,
                "Cancelled while the sampler answered Wait to the " + std::string(what) +
                    ", and its answer did not come: not known, the sampler may have " + mayHaveDone + ".",
                code);
            return false;
        }
    }
    if (m_port.LastRequest().SRB_Status != SS_COMP) return scsiError(std::string("reply to ") + what);
    if (code == SMDI_CANCELLED) {
        result.outcome = MemoryOutcome::Cancelled;
        return false;
    }
    if (code == SMDI_WAIT_TIMEOUT) {
        Set(result, MemoryOutcome::Failed, MemoryError::WaitGaveUp, MemoryAdvice::TryAgain,
            std::string("Sampler Busy: the sampler kept answering Wait after the ") + what +
                " and nothing more came.",
            code);
        if (!mayHaveDone.empty())
            result.message += " It is not known whether the sampler " + mayHaveDone + ".";
        return false;
    }
    return true;
}

void CSamplerExchange::Abort() {
    uint8_t reply[128];
    if (m_port.SendAbortProcedure() == SS_COMP) m_port.ReceiveMessage(reply, sizeof reply);
}

void CSamplerExchange::Unexpected(const std::string& what, uint32_t code, const uint8_t* reply,
                                  uint32_t capacity, MemoryResult& result, bool write) const {
    if (code == SMDIM_MESSAGEREJECT &&
        ParseRejectReply(reply, capacity, result.rejection, result.rejectionSub)) {
        char codes[16];
        std::snprintf(codes, sizeof codes, "%04x/%04x", unsigned(result.rejection),
                      unsigned(result.rejectionSub));
        // "Not appropriate now" is how a protected sampler refuses a write.
        const bool protect = write && result.rejection == 0x0002 && result.rejectionSub == 0x0002;
        Set(result, MemoryOutcome::Failed, MemoryError::Rejected,
            protect ? MemoryAdvice::BulkProtect : MemoryAdvice::TryAgain,
            "The sampler rejected the " + what + ": " + RejectionText(result.rejection, result.rejectionSub) +
                " (" + codes + ").",
            code);
        return;
    }
    Set(result, MemoryOutcome::Failed, MemoryError::Unexpected, MemoryAdvice::TryAgain,
        "The sampler answered the " + what + " unexpectedly: " + CodeText(code) + ".", code);
}
