#include "conversation/ConversationTexts.h"

#include <cstdio>

#include "smdi/SmdiCodes.h"
#include "smdi/SmdiReplies.h"

namespace ConversationTexts {

std::string NoSamplerIdentified() {
    return "No sampler is verified at the current SCSI address, so nothing was sent.";
}

std::string SamplerInUse(const std::string& detail) {
    return "Another program is talking to the sampler, so nothing was sent: " + detail;
}

std::string CommunicationError(uint32_t code) {
    char text[64];
    std::snprintf(text, sizeof text, "Sampler Communication Error: 0x%x", unsigned(code));
    return text;
}

std::string ScsiError(const std::string& what, const std::string& detail) {
    return "SCSI Error during the " + what + ": " + (detail.empty() ? "the command failed" : detail);
}

std::string WaitGaveUp(const std::string& what) {
    return "Sampler Busy: the sampler kept answering Wait after the " + what + " and nothing more came.";
}

std::string MayHaveDone(const std::string& done) {
    return " It is not known whether the sampler " + done + ".";
}

std::string NotKnown(const std::string& what, const std::string& done) {
    return "Cancelled while the sampler answered Wait to the " + what +
           ", and its answer did not come: not known, the sampler may have " + done + ".";
}

std::string Refused(const std::string& what, uint16_t rejection, uint16_t subCode) {
    return "The sampler rejected the " + what + ": " + RejectionText(rejection, subCode) + ".";
}

std::string UnexpectedReply(const std::string& what, uint32_t code) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%x (%s)", unsigned(code), SmdiCodeDescription(code));
    return "The sampler answered the " + what + " unexpectedly: " + text + ".";
}

std::string Reason(uint16_t rejection, uint16_t subCode) {
    return "\nThe sampler's reason: " + RejectionText(rejection, subCode);
}

} // namespace ConversationTexts
