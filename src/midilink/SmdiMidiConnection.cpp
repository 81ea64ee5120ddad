#include "midilink/SmdiMidiConnection.h"

#include <algorithm>
#include <cstring>

#include "base/ByteOrder.h"
#include "conversation/CSamplerConversation.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"
#include "smdi/SmdiReplies.h"

namespace {

constexpr uint32_t kReplyCapacity = 1024; // far more than any parameter answer

} // namespace

CSmdiMidiConnection::Probe CSmdiMidiConnection::Try(const std::vector<uint8_t>& message, std::string& error) {
    error.clear();
    if (Write(message.data(), message.size(), error)) return Probe::Accepted;
    return m_refused ? Probe::NotSupported : Probe::Failed;
}

bool CSmdiMidiConnection::Write(const uint8_t* data, size_t size, std::string& error) {
    if (size == 0 || size > 0xFFFF) {
        error = "a MIDI message of " + std::to_string(size) + " bytes cannot go over SMDI";
        return false;
    }
    SamplerResult result;
    std::vector<uint8_t> reply(kReplyCapacity, 0);
    uint32_t code = 0;
    if (!m_conversation.Open(result) ||
        !m_conversation.Exchange(
            "Transmit MIDI Message",
            [&] { return SendMidiMessage(m_conversation.Port(), data, uint32_t(size)); }, reply.data(),
            kReplyCapacity, code, result)) {
        error = result.message.empty() ? "cancelled" : result.message;
        return false;
    }
    if (code == SMDIM_TRANSMITMIDIMESSAGE) {
        const uint32_t length =
            std::min<uint32_t>(GetBe24(reply.data() + 8), kReplyCapacity - kSmdiHeaderLength);
        m_pending.insert(m_pending.end(), reply.begin() + kSmdiHeaderLength,
                         reply.begin() + std::ptrdiff_t(kSmdiHeaderLength) + std::ptrdiff_t(length));
        return true;
    }
    uint16_t rejection = 0, sub = 0;
    if (code == SMDIM_MESSAGEREJECT && ParseRejectReply(reply.data(), kReplyCapacity, rejection, sub) &&
        rejection == 0x0002 && sub == 0x0000) {
        m_refused = true;
        error = "the sampler does not take SMDI's Transmit MIDI Message (Message Reject 0002/0000)";
        return false;
    }
    error = code == SMDIM_MESSAGEREJECT
                ? "the sampler refused Transmit MIDI Message: " + RejectionText(rejection, sub)
                : std::string("the sampler answered Transmit MIDI Message with ") + SmdiCodeName(code);
    return false;
}

int CSmdiMidiConnection::Read(uint8_t* buffer, size_t max, int, std::string&) {
    const size_t n = std::min(max, m_pending.size());
    std::copy_n(m_pending.begin(), n, buffer);
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(n));
    return int(n);
}
