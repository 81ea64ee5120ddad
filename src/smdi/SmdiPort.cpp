// The SMDI messages the host sends through a CScsiPort, and the receiver of the sampler's replies.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "base/ByteOrder.h"
#include "scsi/CScsiPort.h"
#include "scsi/DebugTrace.h"
#include "scsi/ScsiCommands.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

namespace {

constexpr uint32_t kWaitMilliseconds = 2000;

// The 11-byte header: tag, message ID, sub-ID, additional length (bytes after the header).
void PutHeader(uint8_t* message, uint16_t id, uint16_t subId, uint32_t totalLength) {
    std::copy_n("SMDI", 4, message);
    PutBe16(message + 4, id);
    PutBe16(message + 6, subId);
    PutBe24(message + 8, totalLength - kSmdiHeaderLength);
}

// One SEND (6) or RECEIVE (6) of length bytes to the current address.
uint8_t Transfer(CScsiPort& port, uint8_t opcode, uint8_t* data, uint32_t length) {
    ScsiRequestBlock srb;
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = port.m_haId;
    srb.SRB_Target = port.m_target;
    srb.SRB_Lun = port.m_lun;
    srb.SRB_Hdr_Rsvd = 0;
    srb.SRB_Flags = opcode == kScsiSend6 ? SRB_DIR_OUT : SRB_DIR_IN;
    srb.SRB_BufLen = length;
    srb.SRB_BufPointer = data;
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    srb.CDBByte[0] = opcode;
    PutBe24(srb.CDBByte + 2, length);
    port.ExecuteRequest(srb);
    return srb.SRB_Status;
}

// The messages of the sampler's memory that carry one number.
uint8_t SendNumber(CScsiPort& port, uint16_t id, uint32_t number) {
    uint8_t message[kSmdiHeaderLength + 3];
    PutHeader(message, id, 0x0000, sizeof message);
    PutBe24(message + kSmdiHeaderLength, number);
    return Transfer(port, kScsiSend6, message, sizeof message);
}

} // namespace

uint8_t SendMasterIdentify(CScsiPort& port) {
    uint8_t message[kSmdiHeaderLength];
    PutHeader(message, 0x0001, 0x0000, sizeof message);
    return Transfer(port, kScsiSend6, message, sizeof message);
}

uint8_t SendAbortProcedure(CScsiPort& port) {
    uint8_t message[kSmdiHeaderLength];
    PutHeader(message, 0x0105, 0x0000, sizeof message);
    return Transfer(port, kScsiSend6, message, sizeof message);
}

uint8_t SendSampleHeader(CScsiPort& port, uint32_t number, uint8_t bits, uint8_t channels, uint32_t periodNs,
                         uint32_t length, uint32_t loopStart, uint32_t loopEnd, uint8_t loopControl,
                         uint16_t pitch, uint32_t fraction, uint8_t nameLength, const char* name) {
    // At most 16 characters, and never more than the caller's text holds.
    uint32_t n =
        name == nullptr ? 0 : uint32_t(strnlen(name, std::min<uint32_t>(nameLength, kSamplerNameLength)));
    uint8_t message[38 + kSamplerNameLength] = {};
    const uint32_t total = 38 + n;
    PutHeader(message, 0x0121, 0x0000, total); // additional length 27 + n: the zero after the name counts
    PutBe24(message + 11, number);
    message[14] = bits;
    message[15] = channels;
    PutBe24(message + 16, periodNs);
    PutBe32(message + 19, length);
    PutBe32(message + 23, loopStart);
    PutBe32(message + 27, loopEnd);
    message[31] = loopControl;
    // The A-series takes the key in byte 32 with byte 33 zero, not the big-endian order of the other fields.
    message[32] = uint8_t(pitch);
    message[33] = 0x00;
    PutBe16(message + 34, fraction);
    message[36] = uint8_t(n);
    if (n != 0) std::memcpy(message + 37, name, n);
    message[37 + n] = 0x00;
    return Transfer(port, kScsiSend6, message, total);
}

uint8_t SendBeginSampleTransfer(CScsiPort& port, uint32_t number, uint32_t packetLength) {
    uint8_t message[17];
    PutHeader(message, 0x0122, 0x0000, sizeof message);
    PutBe24(message + 11, number);
    PutBe24(message + 14, packetLength);
    return Transfer(port, kScsiSend6, message, sizeof message);
}

uint8_t SendDataPacket(CScsiPort& port, uint32_t packetNumber, uint32_t packetLength, uint32_t& wordIndex,
                       uint8_t padWords, const uint8_t* sampleBytes, uint32_t wordCount, bool& highByteFlag) {
    // A length that cannot hold the header and one data byte within (length - 2), or that does not fit
    // the 24-bit fields, would overrun the message; no sampler can take such a packet.
    if (packetLength < kSmdiMinPacketLength || packetLength > kSmdiMaxLength) {
        port.SetLastErrorText("the sampler announced a packet length of " + std::to_string(packetLength) +
                              " bytes, which cannot carry a data packet (17 to 16777215)");
        return SS_SMDI_NOT_SENT;
    }
    const uint32_t limit = packetLength - 2;
    const uint32_t dataWords = sampleBytes == nullptr || padWords > wordCount ? 0 : wordCount - padWords;

    // Only as large as this packet needs: a long packet length must not cost memory at the end of a sample.
    uint64_t remaining =
        wordIndex < wordCount ? uint64_t(wordCount - wordIndex) * 2 - (highByteFlag ? 0 : 1) : 0;
    uint32_t size = uint32_t(std::min<uint64_t>(limit, 14 + std::max<uint64_t>(remaining, 1)));
    std::vector<uint8_t> message(size, 0);

    uint32_t pos = 14;
    // Whole words of audio, high byte first: the bulk of every packet, two bytes at a time.
    if (highByteFlag && wordIndex < dataWords) {
        const uint32_t words = std::min<uint32_t>(dataWords - wordIndex, (size - pos) / 2);
        const uint8_t* in = sampleBytes + size_t(wordIndex) * 2;
        uint8_t* out = message.data() + pos;
        for (size_t i = 0; i < words; ++i) {
            out[2 * i] = in[2 * i + 1];
            out[2 * i + 1] = in[2 * i];
        }
        pos += words * 2;
        wordIndex += words;
    }
    // At least one byte goes, as before the fast path.
    for (bool first = pos == 14; first || (pos < size && wordIndex < wordCount); first = false) {
        const bool fromData = wordIndex < dataWords;
        if (highByteFlag) {
            message[pos++] = fromData ? sampleBytes[size_t(wordIndex) * 2 + 1] : 0x00;
            highByteFlag = false;
        } else {
            message[pos++] = fromData ? sampleBytes[size_t(wordIndex) * 2] : 0x00;
            highByteFlag = true;
            ++wordIndex;
        }
    }

    PutHeader(message.data(), 0x0110, 0x0000, pos);
    PutBe24(message.data() + 11, packetNumber);
    return Transfer(port, kScsiSend6, message.data(), pos);
}

uint32_t ReceiveMessage(CScsiPort& port, uint8_t* reply, uint32_t length) {
    if (reply == nullptr || length < kSmdiHeaderLength) {
        port.SetLastErrorText("the reply buffer is shorter than an SMDI header");
        DebugTrace("SMDIM_UNKNOWN\n");
        return SMDIM_UNKNOWN;
    }
    length = std::min(length, kSmdiMaxLength);
    uint32_t waits = 0;
    for (;;) {
        // Cleared first, so that a short reply never leaves an earlier reply's fields behind.
        std::memset(reply, 0, length);
        if (Transfer(port, kScsiReceive6, reply, length) != SS_COMP) {
            DebugTrace("SMDIM_UNKNOWN\n");
            return SMDIM_UNKNOWN;
        }
        if (std::memcmp(reply, "SMDI", 4) != 0) {
            port.SetLastErrorText("the sampler's reply is not an SMDI message");
            DebugTrace("SMDIM_UNKNOWN\n");
            return SMDIM_UNKNOWN;
        }
        const uint32_t code = GetBe32(reply + 4);
        if (code != SMDIM_WAIT) {
            if (!IsListedSmdiCode(code)) {
                DebugTrace("SMDIM_UNKNOWN\n");
                return SMDIM_UNKNOWN;
            }
            DebugTracef("%s\n", SmdiCodeName(code));
            return code;
        }
        DebugTrace("SMDIM_WAIT\n");
        if (port.m_cancelWait && port.m_cancelWait()) {
            port.SetLastErrorText("cancelled while the sampler answered Wait");
            return SMDI_CANCELLED;
        }
        if (++waits > port.m_maxWaits) {
            port.SetLastErrorText("the sampler answered Wait " + std::to_string(waits) + " times in a row");
            return SMDI_WAIT_TIMEOUT;
        }
        if (port.m_waitSleep)
            port.m_waitSleep(kWaitMilliseconds);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
        if (port.m_cancelWait && port.m_cancelWait()) {
            port.SetLastErrorText("cancelled while the sampler answered Wait");
            return SMDI_CANCELLED;
        }
    }
}

uint8_t SendSampleHeaderRequest(CScsiPort& port, uint32_t number) {
    return SendNumber(port, 0x0120, number);
}

uint8_t SendNextPacketRequest(CScsiPort& port, uint32_t packetNumber) {
    return SendNumber(port, 0x0103, packetNumber);
}

uint8_t SendDeleteSample(CScsiPort& port, uint32_t number) {
    return SendNumber(port, 0x0124, number);
}

uint8_t SendSampleName(CScsiPort& port, uint32_t number, const std::string& name) {
    const uint32_t n = uint32_t(std::min<size_t>(name.size(), kSamplerNameLength));
    uint8_t body[4 + kSamplerNameLength];
    PutBe24(body, number);
    body[3] = uint8_t(n);
    std::copy_n(name.data(), n, body + 4);
    uint8_t message[kSmdiHeaderLength + 4 + kSamplerNameLength];
    PutHeader(message, 0x0123, 0x0000, kSmdiHeaderLength + 4 + n);
    std::memcpy(message + kSmdiHeaderLength, body, 4 + n);
    return Transfer(port, kScsiSend6, message, kSmdiHeaderLength + 4 + n);
}

uint8_t SendMidiMessage(CScsiPort& port, const uint8_t* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0 || count > kSmdiMaxLength - kSmdiHeaderLength) {
        port.SetLastErrorText("a Transmit MIDI Message carries one MIDI message of at least one byte");
        return SS_SMDI_NOT_SENT;
    }
    std::vector<uint8_t> message(kSmdiHeaderLength + size_t(count));
    PutHeader(message.data(), 0x0200, 0x0000, uint32_t(message.size()));
    std::memcpy(message.data() + kSmdiHeaderLength, bytes, count);
    return Transfer(port, kScsiSend6, message.data(), uint32_t(message.size()));
}
