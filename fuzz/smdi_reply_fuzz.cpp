// Arbitrary bytes as the sampler's replies: to ReceiveMessage alone and through the Sample Header,
// Begin Sample Transfer and Data Packet exchanges. Also as messages sent to the emulated sampler, and as
// the faults of an emulated sampler that whole procedures are run against.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emulator/CEmulatedBus.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

namespace {

// Each RECEIVE gets the next chunk of the input (a length byte, then that many bytes); SENDs succeed
// or fail as the input says.
class FuzzDriver : public IScsiDriver {
  public:
    FuzzDriver(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool OpenAdapter(uint8_t adapter) override { return adapter == 0; }
    bool ListDevices(uint8_t, std::vector<ScsiDeviceInfo>& out) override {
        ScsiDeviceInfo info;
        info.target = 5;
        info.peripheral = 3;
        out.push_back(info);
        return true;
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo&, const ScsiCommand& command) override {
        ScsiCommandResult result;
        const uint8_t control = Next();
        result.transportOk = (control & 0x80) == 0;
        result.scsiStatus = (control & 0x40) ? 2 : 0;
        if (command.direction == ScsiDirection::In && command.data != nullptr) {
            size_t length = Next();
            length = std::min({length, m_size - m_pos, size_t(command.dataLen)});
            std::memcpy(command.data, m_data + m_pos, length);
            m_pos += length;
        }
        return result;
    }

  private:
    uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void Replies(const uint8_t* data, size_t size) {
    auto driver = std::make_shared<FuzzDriver>(data, size);
    CScsiPort port(driver);
    port.Rescan(0);
    port.m_target = 5;
    port.m_waitSleep = [](uint32_t) {};
    uint8_t reply[128];
    ReceiveMessage(port, reply, sizeof reply);
    uint32_t value = 0;
    for (uint32_t offset = 0; offset < 20; ++offset)
        SmdiReplyField24(reply, sizeof reply, offset, value);

    // The exchanges of one sample, taking whatever the replies say.
    SendSampleHeader(port, 1, 16, 1, 22675, 64, 0, 64, 1, 60, 0, 4, "fuzz");
    if (ReceiveMessage(port, reply, sizeof reply) != SMDIM_TRANSFERACKNOWLEDGE) return;
    uint32_t number = 0, packetLength = 0;
    SmdiReplyField24(reply, sizeof reply, 11, number);
    SmdiReplyField24(reply, sizeof reply, 14, packetLength);
    SendBeginSampleTransfer(port, number, packetLength);
    if (ReceiveMessage(port, reply, sizeof reply) != SMDIM_SENDNEXTPACKET) return;
    uint8_t words[120] = {}; // 60 words and 4 pad words
    uint32_t w = 0, packet = 0;
    bool high = true;
    for (int guard = 0; guard < 200 && w < 64; ++guard) {
        if (SendDataPacket(port, packet, packetLength, w, 4, words, 64, high) != SS_COMP) return;
        if (ReceiveMessage(port, reply, sizeof reply) != SMDIM_SENDNEXTPACKET) return;
        SmdiReplyField24(reply, sizeof reply, 11, packet);
    }
}

// The emulated sampler reads hostile messages too (the CLI and GUI drive it).
void Messages(const uint8_t* data, size_t size) {
    CEmulatedBus bus;
    bus.AddSampler(0, 5);
    ScsiDeviceInfo device;
    device.target = 5;
    size_t pos = 0;
    while (pos + 2 <= size) {
        // A flag byte (bit 0: SEND, bits 1 to 4: the high bits of the length), then the length's low byte.
        const bool send = data[pos] & 1;
        size_t length = std::min<size_t>(data[pos + 1] + 256u * ((data[pos] >> 1) & 0x0F), size - pos - 2);
        pos += 2;
        std::vector<uint8_t> buffer(data + pos, data + pos + length);
        if (!send) buffer.assign(length, 0);
        pos += length;
        uint8_t cdb[6] = {uint8_t(send ? 0x0A : 0x08), 0, 0, uint8_t(length >> 8), uint8_t(length), 0};
        ScsiCommand command;
        command.cdb = cdb;
        command.cdbLen = 6;
        command.direction = send ? ScsiDirection::Out : ScsiDirection::In;
        command.data = buffer.data();
        command.dataLen = uint32_t(buffer.size());
        bus.Execute(device, command);
    }
}

// The input read a byte at a time; zeros once it is used up.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool Empty() const { return m_pos >= m_size; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// An emulated sampler with faults chosen by the input, then identification and up to three samples
// through header, begin and packets, to their End of Procedure or to the fault that stops them.
void Procedures(const uint8_t* data, size_t size) {
    static const char* const kKinds[] = {"wait=1",         "nak",     "abort",  "unknown",      "reject",
                                         "checkcondition", "timeout", "vanish", "unitattention"};
    static const char* const kWhere[] = {"identify", "sampleheader", "begin", "packet", "0", "1", "2", "5"};
    Bytes in(data, size);
    std::string description = "0:5=A3000";
    const uint8_t options = in.Next();
    if (options & 0x01) description += "+bulkprotect";
    if (options & 0x02) description += "+quirk-lose4";
    if (options & 0x04) description += "+packetlen=" + std::to_string(16 + 4 * (in.Next() % 64));
    if (options & 0x08) description += "+memory=" + std::to_string(64 * in.Next());
    for (int f = 0; f < ((options >> 4) & 3); ++f) {
        const uint8_t pick = in.Next();
        description += std::string("+") + kKinds[pick % std::size(kKinds)] + "@" + kWhere[(pick >> 3) % 8];
    }
    std::string error;
    std::shared_ptr<CEmulatedBus> bus = CEmulatedBus::Create(description, error);
    if (!bus) return;
    CScsiPort port(bus);
    port.Rescan(0);
    port.m_target = 5;
    port.m_waitSleep = [](uint32_t) {};
    port.m_maxWaits = 2;
    uint8_t reply[128];
    if (SendMasterIdentify(port) != SS_COMP) return;
    if (ReceiveMessage(port, reply, sizeof reply) != SMDIM_SLAVEIDENTIFY) return;

    const int samples = 1 + in.Next() % 3;
    for (int s = 1; s <= samples && !in.Empty(); ++s) {
        const uint8_t shape = in.Next();
        const uint8_t channels = (shape & 1) ? 2 : 1;
        const uint32_t frames = 1 + in.Next();
        const uint8_t pad = uint8_t(4 * channels);
        const uint32_t words = frames * channels + pad;
        const uint32_t loopStart = in.Next() * 2u;
        const uint32_t loopEnd = in.Next() * 2u;
        const uint8_t loopControl = (shape & 2) ? 0 : (shape & 4) ? 0x7F : 1;
        char name[20];
        const uint8_t nameLength = uint8_t(in.Next() % 20);
        for (uint8_t i = 0; i < nameLength; ++i)
            name[i] = char(in.Next());
        SendSampleHeader(port, uint32_t(s), 16, channels, 22675, frames + 4, loopStart, loopEnd, loopControl,
                         uint16_t(in.Next() & 0x7F), 0, nameLength, name);
        if (ReceiveMessage(port, reply, sizeof reply) != SMDIM_TRANSFERACKNOWLEDGE) continue;
        uint32_t number = 0, packetLength = 0;
        SmdiReplyField24(reply, sizeof reply, 11, number);
        SmdiReplyField24(reply, sizeof reply, 14, packetLength);
        if (packetLength < kSmdiMinPacketLength) continue;
        SendBeginSampleTransfer(port, number, packetLength);
        if (ReceiveMessage(port, reply, sizeof reply) != SMDIM_SENDNEXTPACKET) continue;
        std::vector<uint8_t> audio(size_t(words - pad) * 2);
        for (uint8_t& b : audio)
            b = in.Next();
        uint32_t w = 0, packet = 0;
        bool high = true;
        // Some samples stop half-way, so the next header meets an incomplete one.
        const uint32_t stopAt = (shape & 8) ? in.Next() % 4 : UINT32_MAX;
        for (uint32_t sent = 0; sent < 4000 && sent != stopAt; ++sent) {
            if (SendDataPacket(port, packet, packetLength, w, pad, audio.data(), words, high) != SS_COMP)
                return;
            const uint32_t code = ReceiveMessage(port, reply, sizeof reply);
            if (code != SMDIM_SENDNEXTPACKET) break;
            SmdiReplyField24(reply, sizeof reply, 11, packet);
        }
    }
    (void)bus->ReceivedSamples();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0:
        Replies(data + 1, size - 1);
        break;
    case 1:
        Messages(data + 1, size - 1);
        break;
    default:
        Procedures(data + 1, size - 1);
        break;
    }
    return 0;
}
