// The SMDI messages of the sampler's memory: header request, packet request, delete, rename.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/ByteOrder.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"

namespace {

// Header (tag, ID, sub-ID, additional length) in front of body, sent with SEND (6) to the current address.
uint8_t SendMessage(CScsiPort& port, uint16_t id, uint16_t subId, const uint8_t* body, uint32_t bodyLength) {
    // The additional length leaves out the header: a 3-byte body makes a message of 14 bytes whose
    // length field says 3.
    std::vector<uint8_t> message(kSmdiHeaderLength + bodyLength);
    std::memcpy(message.data(), "SMDI", 4);
    PutBe16(message.data() + 4, id);
    PutBe16(message.data() + 6, subId);
    PutBe24(message.data() + 8, bodyLength);
    // Skipped for an empty body, because memcpy may not be given a null pointer even for zero
    // bytes.
    if (bodyLength != 0) std::memcpy(message.data() + kSmdiHeaderLength, body, bodyLength);

    ScsiRequestBlock srb;
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = port.m_haId;
    srb.SRB_Target = port.m_target;
    srb.SRB_Lun = port.m_lun;
    srb.SRB_Flags = SRB_DIR_OUT;
    srb.SRB_BufLen = uint32_t(message.size());
    srb.SRB_BufPointer = message.data();
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    srb.CDBByte[0] = 0x0A;
    // The transfer length covers the whole message, header included, and has to agree with
    // SRB_BufLen.
    PutBe24(srb.CDBByte + 2, uint32_t(message.size()));
    port.ExecuteRequest(srb);
    return srb.SRB_Status;
}

// The status tells only how the SEND went; the sampler's answer is fetched separately with
// ReceiveMessage.
uint8_t SendNumber(CScsiPort& port, uint16_t id, uint32_t number) {
    uint8_t body[3];
    PutBe24(body, number);
    return SendMessage(port, id, 0x0000, body, sizeof body);
}

} // namespace

uint8_t CScsiPort::SendSampleHeaderRequest(uint32_t number) {
    return SendNumber(*this, 0x0120, number);
}

uint8_t CScsiPort::SendNextPacketRequest(uint32_t packetNumber) {
    return SendNumber(*this, 0x0103, packetNumber);
}

uint8_t CScsiPort::SendDeleteSample(uint32_t number) {
    return SendNumber(*this, 0x0124, number);
}

uint8_t CScsiPort::SendSampleName(uint32_t number, const std::string& name) {
    // Names are cut at 16 bytes, the room that body has for them. "KICK" gives n = 4, a body of 8
    // bytes and a message of 19.
    const uint32_t n = uint32_t(std::min<size_t>(name.size(), kSmdiMaxNameLength));
    uint8_t body[4 + kSmdiMaxNameLength];
    PutBe24(body, number);
    body[3] = uint8_t(n);
    std::copy_n(name.data(), n, body + 4);
    // Passes 4 + n and not sizeof body, since the bytes after the name are uninitialised.
    return SendMessage(*this, 0x0123, 0x0000, body, 4 + n);
}

uint8_t CScsiPort::SendMidiMessage(const uint8_t* bytes, uint32_t count) {
    return SendMessage(*this, 0x0200, 0x0000, bytes, count);
}
