/*
 * Finds the devices on the SCSI adapters and runs requests on them through the driver. ScanBus
 * fills m_devices, m_addresses and m_adapterCount, and ExecuteRequest checks each request against
 * the count and the records; before a scan the count is 0 and requests end with SS_INVALID_HA. A
 * command for a known device goes on to ExecuteCommand, which turns the request block into a
 * driver command and the result back into status, sense and error text. The lock methods work from
 * the same records and share a lock that is still held.
 */
#include "scsi/CScsiPort.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "scsi/DebugTrace.h"
#include "scsi/ScsiSense.h"

namespace {

// Takes up to three numbers; those the format does not use are ignored, and text beyond 159
// characters is cut off.
std::string Format(const char* format, int a, int b = 0, int c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The sense key counts only when the transport worked and the target reported CHECK CONDITION. The
// length is capped so that a larger reported senseLen cannot lead past the sense array.
bool IsUnitAttention(const ScsiCommandResult& result) {
    return result.transportOk && result.hostStatus == 0 &&
           ScsiStatusCode(result.scsiStatus) == kScsiCheckCondition &&
           SenseKey(result.sense, std::min<uint32_t>(result.senseLen, sizeof result.sense)) ==
               kSenseKeyUnitAttention;
}

} // namespace

CScsiPort::CScsiPort(std::shared_ptr<IScsiDriver> driver) : m_driver(std::move(driver)) {}

CScsiPort::~CScsiPort() {
    m_addresses.clear();
}

int CScsiPort::Rescan(int unused) {
    m_addresses.clear();
    return ScanBus(unused);
}

// Begins at m_adapterCount, so a further call goes on above the adapters already counted and adds
// to m_devices.
int CScsiPort::ScanBus(int /*unused*/) {
    if (!m_driver) return 0;
    // The first number that does not open ends the scan, unless the driver knows of a higher one (host
    // numbers with gaps): a gap counts as an adapter without devices, so every address keeps its number.
    // Number 0xFF is never opened: it is the no-device sentinel of the current address.
    for (uint8_t n = m_adapterCount; n < kScsiNoDeviceHa; ++n) {
        DebugTracef("SCSI adapter %d", n);
        if (!m_driver->OpenAdapter(n)) {
            DebugTrace("\n");
            if (!m_driver->HasAdapterAbove(n)) break;
            m_adapterCount = uint8_t(n + 1);
            continue;
        }
        std::vector<ScsiDeviceInfo> found;
        bool listed = m_driver->ListDevices(n, found);
        // Counted even when the listing failed, so that the adapters after it keep their own
        // numbers.
        m_adapterCount = uint8_t(n + 1);
        if (!listed) {
            DebugTrace("\n");
            continue;
        }
        int index = 0;
        for (auto& info : found) {
            // FindRecord compares this number, so it must be the one the scan opened.
            info.adapter = n;
            // Uses info before it is moved into m_devices below; nothing may read its strings
            // after that move.
            m_addresses.push_front(MakeScsiAddress(n, info.path, info.target, info.lun));
            DebugTracef("..Found SCSI device index:%d, Id=%d", index++, info.target);
            m_devices.push_back(ScsiDeviceRecord{std::move(info)});
        }
        DebugTrace("\n");
    }
    return 0;
}

// The path id is not compared. The pointer leads into m_devices, so it must not be kept across a
// scan, which can move the records.
const ScsiDeviceRecord* CScsiPort::FindRecord(uint8_t adapter, uint8_t target, uint8_t lun) const {
    for (const auto& record : m_devices) {
        if (record.info.adapter == adapter && record.info.target == target && record.info.lun == lun)
            return &record;
    }
    return nullptr;
}

void CScsiPort::ForgetCurrentAddress() {
    m_haId = kScsiNoDeviceHa;
    m_target = kScsiNoDeviceHa;
    m_lun = kScsiNoDeviceHa;
}

// All or nothing: one refused device gives null, and the locks already taken are released. Without
// a driver or devices the result is an empty set, not null.
std::unique_ptr<ScsiPortLocks> CScsiPort::LockDevices(std::string& error) {
    error.clear();
    auto locks = std::make_unique<ScsiPortLocks>();
    if (!m_driver) return locks;
    for (const auto& record : m_devices) {
        auto lock = HoldDevice(record, error);
        if (!lock) return nullptr; // the ones taken so far go with locks
        locks->held.push_back(std::move(lock));
    }
    return locks;
}

std::unique_ptr<ScsiPortLocks> CScsiPort::LockDevice(uint8_t adapter, uint8_t target, uint8_t lun,
                                                     std::string& error) {
    error.clear();
    auto locks = std::make_unique<ScsiPortLocks>();
    const ScsiDeviceRecord* record = FindRecord(adapter, target, lun);
    // No such device: the command itself says so.
    if (!m_driver || record == nullptr) return locks;
    auto lock = HoldDevice(*record, error);
    if (!lock) return nullptr;
    locks->held.push_back(std::move(lock));
    return locks;
}

std::shared_ptr<IScsiDeviceLock> CScsiPort::HoldDevice(const ScsiDeviceRecord& record, std::string& error) {
    // One byte each for adapter, target and LUN: adapter 1, target 5, LUN 0 gives 0x010500.
    const uint32_t key =
        (uint32_t(record.info.adapter) << 16) | (uint32_t(record.info.target) << 8) | record.info.lun;
    // The map holds weak pointers, so it does not keep a device locked. Once the last holder lets
    // go, lock() gives null and the driver is asked again.
    if (auto held = m_held[key].lock()) return held;
    std::shared_ptr<IScsiDeviceLock> lock = m_driver->LockDevice(record.info, error);
    if (lock) m_held[key] = lock;
    return lock;
}

// The return value is always 0; callers must read the outcome from SRB_Status. The checks run from
// adapter to device to command, so the error text names the first thing that did not fit.
int CScsiPort::ExecuteRequest(ScsiRequestBlock& srb) {
    m_lastErrorText.clear();
    const ScsiDeviceRecord* record = nullptr;
    if (srb.SRB_HaId >= m_adapterCount) {
        srb.SRB_Status = SS_INVALID_HA;
        if (srb.SRB_HaId == kScsiNoDeviceHa)
            m_lastErrorText = "no sampler has been identified: search for the sampler first";
        else
            m_lastErrorText = Format("there is no SCSI adapter %d (%d found)", srb.SRB_HaId, m_adapterCount);
    } else if ((record = FindRecord(srb.SRB_HaId, srb.SRB_Target, srb.SRB_Lun)) == nullptr) {
        srb.SRB_Status = SS_NO_DEVICE;
        m_lastErrorText = Format("no SCSI device at adapter %d, target %d, LUN %d", srb.SRB_HaId,
                                 srb.SRB_Target, srb.SRB_Lun);
    } else {
        switch (srb.SRB_Cmd) {
        case SC_HA_INQUIRY:
            srb.HA_Count = m_adapterCount;
            srb.HA_Unique[3] = 16;
            srb.SRB_Status = SS_COMP;
            break;
        case SC_GET_DEV_TYPE:
            srb.SRB_DeviceType = record->info.peripheral;
            srb.SRB_Status = SS_COMP;
            break;
        case SC_EXEC_SCSI_CMD:
            ExecuteCommand(*record, srb);
            break;
        default:
            srb.SRB_Status = SS_INVALID_CMD;
            m_lastErrorText = Format("unknown request command %d", srb.SRB_Cmd);
            break;
        }
    }
    // Copied on every path, failures included, so that LastRequest matches m_lastErrorText.
    m_lastRequest = srb;
    m_lastRequest.SRB_BufPointer = nullptr; // the caller's buffer may be gone when this is read
    return 0;
}

void CScsiPort::ExecuteCommand(const ScsiDeviceRecord& record, ScsiRequestBlock& srb) {
    const ScsiDeviceInfo& device = record.info;
    // The scan lists devices that cannot be opened too; a command to one ends here with the reason
    // the driver gave, or a general sentence.
    if (!device.accessible) {
        srb.SRB_Status = SS_PASSTHROUGH_FAILED;
        m_lastErrorText = device.accessError.empty() ? "the device " + device.node + " cannot be opened"
                                                     : device.accessError;
        return;
    }
    if (srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > sizeof srb.CDBByte) {
        srb.SRB_Status = SS_PASSTHROUGH_FAILED;
        m_lastErrorText = Format("invalid CDB length %d (1 to 16)", srb.SRB_CDBLen);
        return;
    }
    ScsiCommand command;
    command.cdb = srb.CDBByte;
    command.cdbLen = srb.SRB_CDBLen;
    // The IN flag is tested first and wins if both are set.
    if (srb.SRB_Flags & SRB_DIR_IN)
        command.direction = ScsiDirection::In;
    else if (srb.SRB_Flags & SRB_DIR_OUT)
        command.direction = ScsiDirection::Out;
    if (command.direction != ScsiDirection::None) {
        // A zero length may come with a null buffer; only a length without a buffer is refused.
        if (srb.SRB_BufLen != 0 && srb.SRB_BufPointer == nullptr) {
            srb.SRB_Status = SS_PASSTHROUGH_FAILED;
            m_lastErrorText = "the request has a data length but no data buffer";
            return;
        }
        command.data = srb.SRB_BufPointer;
        command.dataLen = srb.SRB_BufLen;
    }
    command.timeoutSeconds = m_timeout;
    // Limited to the caller's SenseArea, because this many bytes are copied into it further down.
    command.senseLen = std::min<uint8_t>(srb.SRB_SenseLen, sizeof srb.SenseArea);

    // Path id 0 always: the driver addresses the device by its record.
    ScsiDeviceInfo target = device;
    // Changed on a copy, so the record keeps the path id found by the scan.
    target.path = 0;
    ScsiCommandResult result = m_driver->Execute(target, command);
    // After power-on or a bus reset a target answers the first command with UNIT ATTENTION without
    // running it; every initiator sends it once more.
    if (IsUnitAttention(result)) {
        DebugTracef("UNIT ATTENTION from adapter %d target %d: command sent again\n", device.adapter,
                    device.target);
        // Sent again once only: a second UNIT ATTENTION goes through the checks below like any
        // other CHECK CONDITION and ends as SS_ERR.
        result = m_driver->Execute(target, command);
    }

    // Tested before the SCSI status, so a zero status from a call that never reached the device
    // does not pass for success.
    if (!result.transportOk || result.hostStatus != 0) {
        srb.SRB_Status = SS_PASSTHROUGH_FAILED;
        m_lastErrorText = result.errorText.empty()
                              ? Format("the SCSI pass-through call failed on adapter %d target %d (error %d)",
                                       device.adapter, device.target, result.osError)
                              : result.errorText;
        return;
    }
    const uint8_t status = ScsiStatusCode(result.scsiStatus);
    if (status == 0) {
        srb.SRB_Status = SS_COMP;
        return;
    }
    srb.SRB_Status = SS_ERR;
    srb.SRB_TargStat = status;
    m_lastErrorText = "the device " + (device.node.empty() ? std::string("") : device.node + " ") +
                      "answered " + DescribeScsiStatus(status);
    if (status == kScsiCheckCondition && command.senseLen != 0) {
        // Cleared first, so bytes beyond the requested length are zero and not left from an
        // earlier command.
        std::memset(srb.SenseArea, 0, sizeof srb.SenseArea);
        std::memcpy(srb.SenseArea, result.sense, command.senseLen);
        // Only bytes both requested and returned are described: 14 requested and 18 returned gives
        // 14, while 8 returned gives 8.
        uint32_t valid = std::min<uint32_t>(result.senseLen, command.senseLen);
        m_lastErrorText += ": " + DescribeSense(result.sense, valid);
    }
}
