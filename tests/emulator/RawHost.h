/*
 * Builds SMDI messages byte by byte, carries them over the emulated bus in six-byte CDBs and
 * decodes what comes back. The static builders return complete messages; Send and Receive wrap
 * them in commands, and both go through Run, which hands the command to the bus. Exchange joins
 * the two for the usual question and answer. A reply that waits between Send and Receive is held
 * on the bus side, not here, so two hosts with the same address would see the same one.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "emulator/CEmulatedBus.h"

// Drives the emulated bus with hand-built CDBs and messages, independently of the client code.
struct RawReply {
    ScsiCommandResult result;
    std::vector<uint8_t> data; // the bytes the device returned (residual taken off)

    // Joins the ID (bytes 4 and 5) and the sub-ID (bytes 6 and 7) into one number: 01 22 00 01
    // gives 0x01220001, kTransferAcknowledge. A reply too short for both gives 0xFFFFFFFF, which
    // equals none of the constants below.
    uint32_t Code() const {
        return data.size() < 8 ? 0xFFFFFFFF
                               : (uint32_t(data[4]) << 24) | (uint32_t(data[5]) << 16) |
                                     (uint32_t(data[6]) << 8) | data[7];
    }
    // Big-endian, so 00 00 06 gives 6. A reply that ends before offset + 2 makes at() throw
    // std::out_of_range.
    uint32_t Field24(size_t offset) const {
        return (uint32_t(data.at(offset)) << 16) | (uint32_t(data.at(offset + 1)) << 8) | data.at(offset + 2);
    }
    // True for a CHECK CONDITION (status 2) with exactly this sense key and additional sense code.
    // Byte 2 is compared whole, so a flag bit set beside the key would make it false.
    bool Check(uint8_t key, uint8_t asc) const {
        return result.transportOk && result.scsiStatus == 2 && result.sense[2] == key &&
               result.sense[12] == asc;
    }
};

class RawHost {
  public:
    RawHost(CEmulatedBus& bus, uint8_t adapter = 0, uint8_t target = 5) : m_bus(bus) {
        m_device.adapter = adapter;
        m_device.target = target;
    }

    // Appends the lowest bytes of the value, highest first: 1000 in 2 bytes becomes 03 E8. At most
    // 4 bytes may be asked for, as a wider shift of a 32-bit value is undefined.
    static void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(uint8_t(value >> (8 * i)));
    }
    // "SMDI", ID, sub-ID, additional length = body size, body.
    static std::vector<uint8_t> Message(uint16_t id, uint16_t subId, const std::vector<uint8_t>& body = {}) {
        std::vector<uint8_t> m = {'S', 'M', 'D', 'I'};
        Put(m, id, 2);
        Put(m, subId, 2);
        // Counts the body without the 11 header bytes.
        Put(m, uint32_t(body.size()), 3);
        m.insert(m.end(), body.begin(), body.end());
        return m;
    }
    // The Sample Header as the A-series takes it (zero after the name, additional length 27 + n).
    static std::vector<uint8_t> Header(uint32_t number, const std::string& name = "abc",
                                       uint32_t length = 1000, uint8_t channels = 1, uint32_t period = 22675,
                                       uint32_t loopStart = 0, uint32_t loopEnd = 1000,
                                       uint8_t loopControl = 1, uint8_t key = 60) {
        std::vector<uint8_t> b;
        Put(b, number, 3);
        b.push_back(16);
        b.push_back(channels);
        Put(b, period, 3);
        Put(b, length, 4);
        Put(b, loopStart, 4);
        Put(b, loopEnd, 4);
        b.push_back(loopControl);
        b.push_back(key);
        b.push_back(0);
        // These two land at message bytes 34 and 35, where the dump test writes its signed cents.
        Put(b, 0, 2);
        // One byte holds the length, so a name may have at most 255 characters; the zero after the
        // name is not counted.
        b.push_back(uint8_t(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
        return Message(0x0121, 0x0000, b);
    }
    static std::vector<uint8_t> Begin(uint32_t number, uint32_t packetLength) {
        std::vector<uint8_t> b;
        Put(b, number, 3);
        Put(b, packetLength, 3);
        return Message(0x0122, 0x0000, b);
    }
    // The data goes out as given, so the caller supplies 16-bit words high byte first.
    static std::vector<uint8_t> Packet(uint32_t number, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> b;
        Put(b, number, 3);
        b.insert(b.end(), data.begin(), data.end());
        return Message(0x0110, 0x0000, b);
    }

    // len is independent of the length inside the CDB, which lets a test make the two disagree.
    ScsiCommandResult Run(std::initializer_list<uint8_t> cdb, ScsiDirection direction, uint8_t* data,
                          uint32_t len) {
        // The command holds bare pointers, so this copy has to live until Execute returns.
        std::vector<uint8_t> bytes(cdb);
        ScsiCommand command;
        command.cdb = bytes.data();
        command.cdbLen = uint8_t(bytes.size());
        command.direction = direction;
        command.data = data;
        command.dataLen = len;
        return m_bus.Execute(m_device, command);
    }
    ScsiCommandResult Send(std::vector<uint8_t> message) {
        const uint32_t n = uint32_t(message.size());
        return Run({0x0A, 0x00, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0x00}, ScsiDirection::Out,
                   message.data(), n);
    }
    RawReply Receive(uint32_t allocation = 128) {
        RawReply reply;
        // The filler makes bytes that the device did not write stand out from real zeros.
        reply.data.assign(allocation, 0xEE);
        reply.result =
            Run({0x08, 0x00, uint8_t(allocation >> 16), uint8_t(allocation >> 8), uint8_t(allocation), 0x00},
                ScsiDirection::In, reply.data.data(), allocation);
        // Keeps what arrived: 128 allocated with a residual of 111 leaves 17 bytes. The clamps
        // hold the residual between 0 and the allocation, so the unsigned subtraction cannot wrap.
        reply.data.resize(allocation -
                          std::min<uint32_t>(allocation, uint32_t(std::max(reply.result.residual, 0))));
        return reply;
    }
    RawReply Exchange(const std::vector<uint8_t>& message) {
        ScsiCommandResult sent = Send(message);
        // After a failed SEND no RECEIVE is issued, and the empty data makes Code() return
        // 0xFFFFFFFF.
        if (!sent.transportOk || sent.scsiStatus != 0) return RawReply{sent, {}};
        return Receive();
    }
    RawReply Inquiry() {
        RawReply reply;
        // Not trimmed by the residual, so all 36 bytes can be indexed even after a failure.
        reply.data.assign(36, 0);
        reply.result = Run({0x12, 0x00, 0x00, 0x00, 36, 0x00}, ScsiDirection::In, reply.data.data(), 36);
        return reply;
    }

  private:
    // Not owned: the bus has to outlive the host.
    CEmulatedBus& m_bus;
    ScsiDeviceInfo m_device;
};

// The ID is in the upper 16 bits and the sub-ID in the lower 16, the form that RawReply::Code
// returns.
inline constexpr uint32_t kSlaveIdentify = 0x00010001;
inline constexpr uint32_t kMessageReject = 0x00020000;
inline constexpr uint32_t kNak = 0x01010000;
inline constexpr uint32_t kWait = 0x01020000;
inline constexpr uint32_t kSendNextPacket = 0x01030000;
inline constexpr uint32_t kEndOfProcedure = 0x01040000;
inline constexpr uint32_t kAbortProcedure = 0x01050000;
inline constexpr uint32_t kTransferAcknowledge = 0x01220001;
