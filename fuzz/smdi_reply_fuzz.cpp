// Arbitrary bytes as the sampler's replies: to ReceiveMessage alone and through the Sample Header,
// Begin Sample Transfer and Data Packet exchanges. Also as messages sent to the emulated sampler.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "emulator/CEmulatedBus.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"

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
    port.ReceiveMessage(reply, sizeof reply);
    uint32_t value = 0;
    for (uint32_t offset = 0; offset < 20; ++offset)
        SmdiReplyField24(reply, sizeof reply, offset, value);

    // The exchanges of one sample, taking whatever the replies say.
    port.SendSampleHeader(1, 16, 1, 22675, 64, 0, 64, 1, 60, 0, 4, "fuzz");
    if (port.ReceiveMessage(reply, sizeof reply) != SMDIM_TRANSFERACKNOWLEDGE) return;
    uint32_t number = 0, packetLength = 0;
    SmdiReplyField24(reply, sizeof reply, 11, number);
    SmdiReplyField24(reply, sizeof reply, 14, packetLength);
    port.SendBeginSampleTransfer(number, packetLength);
    if (port.ReceiveMessage(reply, sizeof reply) != SMDIM_SENDNEXTPACKET) return;
    uint8_t words[120] = {}; // 60 words and 4 pad words
    uint32_t w = 0, packet = 0;
    bool high = true;
    for (int guard = 0; guard < 200 && w < 64; ++guard) {
        if (port.SendDataPacket(packet, packetLength, w, 4, words, 64, high) != SS_COMP) return;
        if (port.ReceiveMessage(reply, sizeof reply) != SMDIM_SENDNEXTPACKET) return;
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
        const bool send = data[pos] & 1;
        size_t length = std::min<size_t>(data[pos + 1] * 4u, size - pos - 2);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        Messages(data + 1, size - 1);
    else
        Replies(data + 1, size - 1);
    return 0;
}
