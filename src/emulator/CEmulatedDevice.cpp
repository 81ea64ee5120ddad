#include "emulator/CEmulatedDevice.h"

#include <algorithm>
#include <cstring>

#include "base/ByteOrder.h"
#include "scsi/ScsiCommands.h"

namespace {

constexpr uint8_t kTestUnitReady = 0x00;

// Cuts the text or fills it with spaces to exactly width characters, as INQUIRY's fixed fields
// need: "YAMAHA" at width 8 gains two spaces. The exact width also keeps the fixed-size copies in
// Inquiry inside the string.
std::string Padded(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

} // namespace

CEmulatedDevice::CEmulatedDevice(uint8_t adapter, uint8_t path, uint8_t target, uint8_t lun)
    : m_adapter(adapter), m_path(path), m_target(target), m_lun(lun) {}

// Takes no lock, because Info and Execute use it while holding m_mutex. The path is left out, so
// devices that differ only in path give the same text.
std::string CEmulatedDevice::Address() const {
    return std::to_string(m_adapter) + ":" + std::to_string(m_target) + ":" + std::to_string(m_lun);
}

ScsiDeviceInfo CEmulatedDevice::Info() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ScsiDeviceInfo info;
    info.adapter = m_adapter;
    info.path = m_path;
    info.target = m_target;
    info.lun = m_lun;
    info.peripheral = Peripheral();
    info.node = "emulated " + Address();
    info.vendor = Vendor();
    info.model = Product();
    return info;
}

bool CEmulatedDevice::Vanished() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vanished;
}

std::vector<EmulatedCommand> CEmulatedDevice::Commands() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_commands.begin(), m_commands.end()};
}

ScsiCommandResult CEmulatedDevice::Execute(const ScsiCommand& command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    EmulatedCommand logged;
    if (command.cdb != nullptr) logged.cdb.assign(command.cdb, command.cdb + command.cdbLen);
    logged.direction = command.direction;
    logged.dataLength = command.dataLen;
    if (command.direction == ScsiDirection::Out && command.data != nullptr)
        logged.dataOut.assign(command.data,
                              command.data + std::min<size_t>(command.dataLen, LoggedDataBytes()));

    ScsiCommandResult result;
    if (m_vanished) {
        result = TransportFailure("the emulated device " + Address() + " no longer answers (it vanished)");
    } else if (command.cdb == nullptr || command.cdbLen < 6) {
        result = TransportFailure("the emulated bus takes 6-byte and longer CDBs only");
    } else {
        switch (command.cdb[0]) {
        case kTestUnitReady:
            result = Good();
            break;
        case kScsiRequestSense:
            result = RequestSense(command);
            break;
        case kScsiInquiry:
            result = Inquiry(command);
            break;
        default:
            result = ExecuteOther(command);
            break;
        }
    }
    logged.transportOk = result.transportOk;
    logged.scsiStatus = result.scsiStatus;
    m_commands.push_back(std::move(logged));
    if (m_commands.size() > LoggedCommands()) m_commands.pop_front();
    return result;
}

ScsiCommandResult CEmulatedDevice::Inquiry(const ScsiCommand& command) {
    // No vital product data pages: EVPD or a page code is an illegal request.
    if ((command.cdb[1] & 0x01) != 0 || command.cdb[2] != 0)
        return CheckCondition(kSenseKeyIllegalRequest, 0x24);
    uint8_t data[36] = {};
    data[0] = Peripheral();
    data[2] = 0x02; // SCSI-2
    data[3] = 0x02; // response data format
    data[4] = sizeof data - 5;
    std::memcpy(data + 8, Padded(Vendor(), 8).data(), 8);
    std::memcpy(data + 16, Padded(Product(), 16).data(), 16);
    std::memcpy(data + 32, Padded(Revision(), 4).data(), 4);
    uint32_t length = std::min<uint32_t>({command.cdb[4], sizeof data, command.dataLen});
    if (command.direction != ScsiDirection::In || (length != 0 && command.data == nullptr))
        return TransportFailure("INQUIRY without a data-in buffer");
    std::memcpy(command.data, data, length);
    return Good(length, command.cdb[4]);
}

ScsiCommandResult CEmulatedDevice::RequestSense(const ScsiCommand& command) {
    uint8_t sense[18];
    std::memcpy(sense, m_sense, sizeof sense);
    // A first byte of 0 means that no sense is held; the answer is then a fixed-format block with
    // sense key 0.
    if (sense[0] == 0) {
        std::memset(sense, 0, sizeof sense);
        sense[0] = 0x70;
        sense[7] = 10;
    }
    // Sense is handed out once; until then it outlives commands that succeed, since Good leaves it
    // alone.
    std::memset(m_sense, 0, sizeof m_sense);
    uint32_t length = std::min<uint32_t>({command.cdb[4], sizeof sense, command.dataLen});
    if (command.direction != ScsiDirection::In || (length != 0 && command.data == nullptr))
        return TransportFailure("REQUEST SENSE without a data-in buffer");
    std::memcpy(command.data, sense, length);
    return Good(length, command.cdb[4]);
}

ScsiCommandResult CEmulatedDevice::Good(uint32_t returned, uint32_t requested) {
    ScsiCommandResult result;
    result.transportOk = true;
    result.scsiStatus = 0;
    result.residual = requested > returned ? int32_t(requested - returned) : 0;
    return result;
}

ScsiCommandResult CEmulatedDevice::CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
    std::memset(m_sense, 0, sizeof m_sense);
    m_sense[0] = 0x70; // current error, fixed format
    m_sense[2] = key;
    m_sense[7] = 10; // 18 bytes in all
    m_sense[12] = asc;
    m_sense[13] = ascq;
    ScsiCommandResult result;
    result.transportOk = true;
    result.scsiStatus = 0x02;
    std::memcpy(result.sense, m_sense, sizeof m_sense);
    result.senseLen = sizeof m_sense;
    return result;
}

ScsiCommandResult CEmulatedDevice::TransportFailure(const std::string& text) {
    ScsiCommandResult result;
    result.transportOk = false;
    result.osError = 5; // EIO, as a failed SG_IO would report
    result.errorText = text;
    return result;
}

// A length of 0 passes with direction and buffer unchecked, so the caller must not touch
// command.data then. Otherwise true means that data points to at least length bytes moving the
// expected way; a longer buffer is accepted.
bool CEmulatedDevice::TransferLengthFits(const ScsiCommand& command, ScsiDirection expected, uint32_t& length,
                                         std::string& error) {
    length = GetBe24(command.cdb + 2);
    if (length == 0) return true;
    if (command.direction != expected) {
        error = "the host's data direction does not match the command";
        return false;
    }
    if (command.data == nullptr || command.dataLen < length) {
        error = "the host's buffer (" + std::to_string(command.dataLen) + " bytes) is shorter than the " +
                std::to_string(length) + " bytes the CDB announces";
        return false;
    }
    return true;
}
