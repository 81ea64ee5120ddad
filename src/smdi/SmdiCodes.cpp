/*
 * Translates the numbers in a sampler's replies into names, sentences and field values. One table
 * serves the name, the description and the listed test through Find, so a code added there becomes
 * known to all three, and ReceiveMessage then returns it instead of SMDIM_UNKNOWN. SMDIM_UNKNOWN
 * and the host's own codes stay out of that table and get their sentences separately. Rejections
 * have a table of their own, keyed on a pair of numbers.
 */
#include "smdi/SmdiCodes.h"

#include <iterator>

#include "base/ByteOrder.h"

namespace {

struct CodeEntry {
    uint32_t code;
    const char* name;
    const char* description;
};

constexpr CodeEntry kCodes[] = {
    {SMDIM_ERROR, "SMDIM_ERROR", "an error message"},
    {SMDIM_MASTERIDENTIFY, "SMDIM_MASTERIDENTIFY", "Master Identify"},
    {SMDIM_SLAVEIDENTIFY, "SMDIM_SLAVEIDENTIFY", "Slave Identify"},
    {SMDIM_MESSAGEREJECT, "SMDIM_MESSAGEREJECT", "Message Reject"},
    {SMDIM_ACK, "SMDIM_ACK", "ACK"},
    {SMDIM_NAK, "SMDIM_NAK", "NAK"},
    {SMDIM_WAIT, "SMDIM_WAIT", "Wait"},
    {SMDIM_SENDNEXTPACKET, "SMDIM_SENDNEXTPACKET", "Send Next Packet"},
    {SMDIM_ENDOFPROCEDURE, "SMDIM_ENDOFPROCEDURE", "End of Procedure"},
    {SMDIM_ABORTPROCEDURE, "SMDIM_ABORTPROCEDURE", "Abort Procedure"},
    {SMDIM_DATAPACKET, "SMDIM_DATAPACKET", "Data Packet"},
    {SMDIM_SAMPLEHEADERREQUEST, "SMDIM_SAMPLEHEADERREQUEST", "Sample Header Request"},
    {SMDIM_SAMPLEHEADER, "SMDIM_SAMPLEHEADER", "Sample Header"},
    {SMDIM_BEGINSAMPLETRANSFER, "SMDIM_BEGINSAMPLETRANSFER", "Begin Sample Transfer"},
    {SMDIM_TRANSFERACKNOWLEDGE, "SMDIM_TRANSFERACKNOWLEDGE", "Begin Sample Transfer Acknowledge"},
    {SMDIM_SAMPLENAME, "SMDIM_SAMPLENAME", "Sample Name"},
    {SMDIM_DELETESAMPLE, "SMDIM_DELETESAMPLE", "Delete Sample"},
    {SMDIM_TRANSMITMIDIMESSAGE, "SMDIM_TRANSMITMIDIMESSAGE", "Transmit MIDI Message"},
};

// The result points into a table that lasts for the whole run, so callers may keep the texts and
// must not free them.
const CodeEntry* Find(uint32_t code) {
    for (const auto& entry : kCodes) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

} // namespace

const char* SmdiCodeName(uint32_t code) {
    const CodeEntry* entry = Find(code);
    return entry != nullptr ? entry->name : "SMDIM_UNKNOWN";
}

bool IsListedSmdiCode(uint32_t code) {
    return Find(code) != nullptr;
}

const char* SmdiCodeDescription(uint32_t code) {
    // These three codes are not in the table; without the checks ahead of the lookup they would
    // come out as "an unknown reply".
    if (code == SMDI_WAIT_TIMEOUT) return "the sampler kept answering Wait for about a minute";
    if (code == SMDI_CANCELLED) return "cancelled while the sampler answered Wait";
    if (code == SMDIM_UNKNOWN) return "no readable SMDI reply (unknown message or failed RECEIVE)";
    const CodeEntry* entry = Find(code);
    return entry != nullptr ? entry->description : "an unknown reply";
}

bool SmdiReplyField24(const uint8_t* reply, uint32_t length, uint32_t offset, uint32_t& value) {
    value = 0;
    // offset > length is tested before the subtraction, which would otherwise wrap to a huge
    // unsigned number and let the field through. In a 14-byte reply offset 11 passes with 3 bytes
    // left, and offset 12 fails.
    if (reply == nullptr || length < kSmdiHeaderLength || offset > length || length - offset < 3)
        return false;
    // Bytes 8 to 10 count what follows the header. With a count of 3, offset 11 passes, as 14 does
    // not exceed 11 + 3, while offset 12 is refused even if the buffer goes on.
    uint32_t additional = GetBe24(reply + 8);
    // The field must lie within what the reply says it carries.
    if (offset + 3 > kSmdiHeaderLength + additional) return false;
    value = GetBe24(reply + offset);
    return true;
}

// Both numbers have to match: 0x0020 with sub-code 0x0003 gives null although 0x0020 is listed
// with other sub-codes, so callers need a fallback text.
const char* SmdiRejectReason(uint16_t rejection, uint16_t subCode) {
    struct Reason {
        uint16_t code, sub;
        const char* text;
    };
    static const Reason kReasons[] = {
        {0x0002, 0x0000, "message or procedure not supported"},
        {0x0002, 0x0002, "message not appropriate now"},
        {0x0005, 0x0000, "device busy"},
        {0x0011, 0x0000, "packet number mismatch"},
        {0x0020, 0x0000, "sample number out of range"},
        {0x0020, 0x0002, "no sample at that number"},
        {0x0020, 0x0004, "not enough sample memory"},
        {0x0020, 0x0005, "not enough parameter memory"},
        {0x0020, 0x0006, "bits per word not supported"},
        {0x0020, 0x0007, "channel count not supported"},
        {0x0022, 0x0001, "Begin Sample Transfer names another sample than the header just sent"},
        {0x0022, 0x0002, "data packet length not supported"},
    };
    for (const auto& r : kReasons)
        if (r.code == rejection && r.sub == subCode) return r.text;
    return nullptr;
}
