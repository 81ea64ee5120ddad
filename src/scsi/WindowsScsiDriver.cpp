/*
 * Finds SCSI devices and sends them commands through Windows adapter handles. OpenAdapter keeps
 * each handle in m_handles under its adapter number; ListDevices and Execute fail for an adapter
 * that is not in that map. ListDevices fetches the adapter's inquiry buffer and lets
 * ParseAdapterBusInfo turn its chained entries into device records, whose adapter, target and LUN
 * Execute later uses as the address. Windows is reached through IWin32Calls, and m_discoveryError
 * holds the latest scan trouble as text for the user.
 */
#include "scsi/WindowsScsiDriver.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>

#include <windows.h>

#include <ntddscsi.h>

#include "base/ByteOrder.h"

namespace {

// The request handed to IOCTL_SCSI_PASS_THROUGH_DIRECT: the structure, then the sense area right after
// it. The structure's size depends on the pointer size (56 bytes in a 64-bit program, 44 in a 32-bit
// one), so Length and SenseInfoOffset are taken from the layout the compiler gives, never written down.
struct PassThroughRequest {
    // Execute passes one block as both input and output, so the status, the lengths and the sense
    // bytes come back in place.
    SCSI_PASS_THROUGH_DIRECT sptd;
    alignas(ULONG) UCHAR sense[kPassThroughSenseSize];
};

#if defined(_WIN64)
// Windows finds the fields by these layouts, so a packing change has to stop the build rather than
// send a misread request. The second check also proves that no padding separates the structure
// from the sense area.
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 56);
static_assert(offsetof(PassThroughRequest, sense) == 56);
#else
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44);
#endif
// The project's own names for the control codes must equal the SDK's.
static_assert(IOCTL_SCSI_GET_INQUIRY_DATA == kIoctlScsiGetInquiryData);
static_assert(IOCTL_SCSI_PASS_THROUGH_DIRECT == kIoctlScsiPassThroughDirect);

// Offsets of SCSI_ADAPTER_BUS_INFO, SCSI_BUS_DATA and SCSI_INQUIRY_DATA (the same in 32 and 64 bits).
constexpr uint32_t kBusDataOffset = offsetof(SCSI_ADAPTER_BUS_INFO, BusData);
constexpr uint32_t kBusDataSize = sizeof(SCSI_BUS_DATA);
constexpr uint32_t kInquiryHeaderSize = offsetof(SCSI_INQUIRY_DATA, InquiryData);
// ParseAdapterBusInfo adds these to raw offsets: the record of bus 2 starts at 4 + 2 * 8 = 20, and
// a device's inquiry bytes start 12 after its entry.
static_assert(kBusDataOffset == 4 && kBusDataSize == 8 && kInquiryHeaderSize == 12);

// Printable ASCII of an inquiry text field, trailing blanks dropped.
std::string InquiryText(const uint8_t* p, size_t length) {
    // The field has a fixed width and no terminator, so length alone bounds the read. "YAMAHA  "
    // becomes "YAMAHA"; a zero byte becomes '?' and is therefore not trimmed as padding.
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += (p[i] >= 0x20 && p[i] < 0x7F) ? char(p[i]) : '?';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Keeps no state of its own: the reason for a failure exists only as the calling thread's last
// error, so LastError must be asked on that thread before another Win32 call replaces it.
class CSystemWin32Calls : public IWin32Calls {
  public:
    Win32Handle OpenFile(const std::wstring& name, uint32_t access, uint32_t share, uint32_t disposition,
                         uint32_t flags) override {
        return CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
    }
    bool IoControl(Win32Handle handle, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                   uint32_t& returned) override {
        // DWORD is unsigned long, a different type from uint32_t, so the count goes through a
        // local variable.
        DWORD got = 0;
        BOOL ok = DeviceIoControl(handle, code, in, inSize, out, outSize, &got, nullptr);
        returned = got;
        return ok != FALSE;
    }
    bool Close(Win32Handle handle) override { return CloseHandle(handle) != FALSE; }
    uint32_t LastError() override { return GetLastError(); }
    std::string ErrorText(uint32_t error) override {
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER Windows allocates the text and stores its address
        // here, which is why the address of the pointer is passed and LocalFree must follow.
        wchar_t* text = nullptr;
        DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string out;
        if (length != 0 && text != nullptr) {
            // The first call only measures. Since the length is given explicitly, the count
            // includes no terminator and out gets exactly the text's bytes.
            int bytes = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
            if (bytes > 0) {
                out.resize(size_t(bytes));
                WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), bytes, nullptr, nullptr);
            }
        }
        if (text != nullptr) LocalFree(text);
        // The final full stop goes too, because callers continue the sentence after this text.
        while (!out.empty() &&
               (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
            out.pop_back();
        return out;
    }
};

} // namespace

std::shared_ptr<IWin32Calls> CreateSystemWin32Calls() {
    return std::make_shared<CSystemWin32Calls>();
}

// Appends the devices of all buses to out and returns false, with a reason in why, if any part was
// unusable. Devices read before or after the damage stay in out, so the caller can still use them.
// Every offset comes from the buffer and is checked against size before it is followed.
bool ParseAdapterBusInfo(const uint8_t* buffer, uint32_t size, std::vector<ScsiDeviceInfo>& out,
                         std::string& why) {
    why.clear();
    size = std::min(size, kInquiryDataBufferSize);
    if (buffer == nullptr || size < 1) {
        why = "the adapter returned no inquiry data";
        return false;
    }
    // The count is a single byte, so the offsets computed from it stay small and cannot overflow.
    const uint32_t buses = buffer[0];
    bool whole = true;
    std::set<uint32_t> seen; // a chain that comes back to an entry would never end
    for (uint32_t bus = 0; bus < buses; ++bus) {
        const uint32_t busAt = kBusDataOffset + bus * kBusDataSize;
        // Two buses need 4 + 2 * 8 = 20 bytes; with 19 returned, bus 1 fails here, after the
        // devices of bus 0 have been added.
        if (busAt + kBusDataSize > size) {
            why = "the inquiry data lists " + std::to_string(buses) + " buses but holds only " +
                  std::to_string(bus);
            return false;
        }
        // Offsets count from the start of the buffer, not from the current record, and 0 means
        // that the bus has no device.
        uint32_t at = GetLe32(buffer + busAt + offsetof(SCSI_BUS_DATA, InquiryDataOffset));
        while (at != 0) {
            // Testing at > size first keeps size - at from wrapping. An entry needs its 12-byte
            // header and one inquiry byte: of 100 bytes returned, 87 is the last offset accepted.
            if (at < kBusDataOffset || at > size || size - at < kInquiryHeaderSize + 1) {
                why = "a device entry of the inquiry data lies outside the " + std::to_string(size) +
                      " bytes returned";
                whole = false;
                // Leaves only this bus's chain; the next bus has its own start offset and is still
                // read.
                break;
            }
            // The set covers all buses, so an entry that a second bus points to is also reported
            // and not added twice.
            if (!seen.insert(at).second) {
                why = "the inquiry data's device chain loops back on itself";
                whole = false;
                break;
            }
            const uint8_t* entry = buffer + at;
            ScsiDeviceInfo info;
            info.path = entry[offsetof(SCSI_INQUIRY_DATA, PathId)];
            info.target = entry[offsetof(SCSI_INQUIRY_DATA, TargetId)];
            info.lun = entry[offsetof(SCSI_INQUIRY_DATA, Lun)];
            info.claimed = entry[offsetof(SCSI_INQUIRY_DATA, DeviceClaimed)] != 0;
            const uint32_t declared = GetLe32(entry + offsetof(SCSI_INQUIRY_DATA, InquiryDataLength));
            // The declared length is not relied on beyond the end of the buffer. The check above
            // left at least 13 bytes after at, so this subtraction cannot wrap.
            const uint32_t available = std::min(declared, size - at - kInquiryHeaderSize);
            const uint8_t* inquiry = entry + kInquiryHeaderSize;
            // Byte 0 is read even when the length says 0: the entry's header ends with it.
            info.peripheral = inquiry[0];
            // The vendor fills inquiry bytes 8 to 15 and the model bytes 16 to 31, so each is read
            // only when its last byte is there; otherwise it stays as it was initialised.
            if (available >= 16) info.vendor = InquiryText(inquiry + 8, 8);
            if (available >= 32) info.model = InquiryText(inquiry + 16, 16);
            out.push_back(std::move(info));
            // info has been moved from by now, but entry still points into the buffer. A 0 here
            // ends the chain.
            at = GetLe32(entry + offsetof(SCSI_INQUIRY_DATA, NextInquiryDataOffset));
        }
    }
    return whole;
}

CWindowsScsiDriver::CWindowsScsiDriver(std::shared_ptr<IWin32Calls> calls) : m_calls(std::move(calls)) {}

CWindowsScsiDriver::~CWindowsScsiDriver() {
    // The handles belong to this object, and m_calls still exists while the destructor body runs.
    CloseAll();
}

void CWindowsScsiDriver::CloseAll() {
    for (auto& entry : m_handles)
        m_calls->Close(entry.second);
    // Clearing the map keeps a closed handle from being used or closed a second time.
    m_handles.clear();
}

std::string CWindowsScsiDriver::AdapterName(uint8_t adapter) {
    // The longest name, "\\.\SCSI255:", takes 12 characters and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "\\\\.\\SCSI%u:", unsigned(adapter));
    return name;
}

std::string CWindowsScsiDriver::WindowsErrorText(uint32_t error) {
    // The number is always included, so a message in the system's language can still be looked up:
    // "Access is denied (Windows error 5)". Without a system text the number stands alone.
    std::string text = m_calls->ErrorText(error);
    char number[40];
    std::snprintf(number, sizeof number, "Windows error %lu", static_cast<unsigned long>(error));
    return text.empty() ? std::string(number) : text + " (" + number + ")";
}

// Opens the adapter and stores its handle, replacing an earlier one. On failure the number has no
// entry in m_handles, so later calls for it are refused.
bool CWindowsScsiDriver::OpenAdapter(uint8_t adapter) {
    // A scan starts at adapter 0: handles of an earlier scan are not reused.
    if (adapter == 0) {
        CloseAll();
        m_discoveryError.clear();
    }
    // Overwriting the map entry without closing the old handle would leak it when a single adapter
    // is opened again.
    auto old = m_handles.find(adapter);
    if (old != m_handles.end()) {
        m_calls->Close(old->second);
        m_handles.erase(old);
    }
    const std::string name = AdapterName(adapter);
    // Widening character by character is correct because the name is pure ASCII. Both sharing
    // flags let other programs keep the adapter open, and OPEN_EXISTING is what devices require.
    Win32Handle handle =
        m_calls->OpenFile(std::wstring(name.begin(), name.end()), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (handle == kInvalidWin32Handle || handle == nullptr) {
        // Fetched before anything else can change it. A missing adapter is reported only for
        // number 0: if 0 and 1 open and 2 does not exist, that is simply the end of the list and
        // m_discoveryError stays untouched.
        const uint32_t error = m_calls->LastError();
        // The first adapter number that does not open ends the scan; only a reason worth telling is kept.
        if (error == ERROR_ACCESS_DENIED)
            m_discoveryError =
                "Windows denied access to " + name +
                ": run kestrova-cli from a command prompt opened with \"Run as administrator\" "
                "(sending SCSI commands needs it), or close the program that holds the adapter";
        else if (adapter == 0 && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
            m_discoveryError =
                "Windows has no " + name +
                " (check in the Device Manager, devmgmt.msc, that the SCSI card and its driver "
                "are installed)";
        else if (adapter == 0 || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND))
            m_discoveryError = "cannot open " + name + ": " + WindowsErrorText(error);
        return false;
    }
    m_handles[adapter] = handle;
    return true;
}

// Needs a successful OpenAdapter for this number first. True means that the adapter answered, even
// if it has no devices or part of its data was damaged.
bool CWindowsScsiDriver::ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) {
    auto it = m_handles.find(adapter);
    if (it == m_handles.end()) return false;
    const std::string name = AdapterName(adapter);
    std::vector<uint8_t> buffer(kInquiryDataBufferSize, 0);
    uint32_t returned = 0;
    if (!m_calls->IoControl(it->second, IOCTL_SCSI_GET_INQUIRY_DATA, nullptr, 0, buffer.data(),
                            kInquiryDataBufferSize, returned)) {
        m_discoveryError =
            "the adapter " + name + " does not list its devices: " + WindowsErrorText(m_calls->LastError());
        return false;
    }
    std::vector<ScsiDeviceInfo> found;
    std::string why;
    // Damage is noted but does not fail the call: the entries that could be read are still handed
    // on below.
    if (!ParseAdapterBusInfo(buffer.data(), std::min(returned, kInquiryDataBufferSize), found, why))
        m_discoveryError = "the adapter " + name + " answered with damaged inquiry data (" + why + ")";
    for (auto& info : found) {
        info.adapter = adapter;
        char node[64];
        std::snprintf(node, sizeof node, "%s target %u LUN %u", name.c_str(), unsigned(info.target),
                      unsigned(info.lun));
        // A label for messages, such as "\\.\SCSI2: target 3 LUN 0"; commands go through the
        // adapter's handle instead.
        info.node = node;
        out.push_back(std::move(info));
    }
    return true;
}

// Sends one command and waits for it. Failures to send leave errorText set, while a target's
// refusal such as CHECK CONDITION counts as a completed transfer and shows in scsiStatus and
// sense.
ScsiCommandResult CWindowsScsiDriver::Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) {
    ScsiCommandResult result;
    auto it = m_handles.find(device.adapter);
    const std::string name = AdapterName(device.adapter);
    if (it == m_handles.end()) {
        result.errorText = "the adapter " + name + " is not open (search again)";
        return result;
    }
    // Cdb in the structure holds 16 bytes, so a longer command would overrun it in the copy below.
    if (command.cdb == nullptr || command.cdbLen == 0 || command.cdbLen > 16) {
        result.errorText = "invalid command block for " + device.node;
        return result;
    }
    // Direction, length and pointer must agree, so if any of them says that there is no data, all
    // three are sent as none.
    const bool moves =
        command.direction != ScsiDirection::None && command.data != nullptr && command.dataLen != 0;

    PassThroughRequest request;
    // Clears reserved fields and the sense area too, so no stack contents reach the driver.
    std::memset(&request, 0, sizeof request);
    SCSI_PASS_THROUGH_DIRECT& sptd = request.sptd;
    sptd.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    sptd.ScsiStatus = 0;
    sptd.PathId = 0; // the port addresses a device by adapter, target and LUN only
    sptd.TargetId = device.target;
    sptd.Lun = device.lun;
    sptd.CdbLength = command.cdbLen;
    sptd.SenseInfoLength = std::min<UCHAR>(command.senseLen, kPassThroughSenseSize);
    sptd.DataIn = !moves                                   ? SCSI_IOCTL_DATA_UNSPECIFIED
                  : command.direction == ScsiDirection::In ? SCSI_IOCTL_DATA_IN
                                                           : SCSI_IOCTL_DATA_OUT;
    sptd.DataTransferLength = moves ? command.dataLen : 0;
    sptd.TimeOutValue = command.timeoutSeconds;
    // The direct form transfers to or from the caller's own buffer, which must therefore stay
    // valid until the call returns.
    sptd.DataBuffer = moves ? command.data : nullptr;
    sptd.SenseInfoOffset = offsetof(PassThroughRequest, sense);
    std::memcpy(sptd.Cdb, command.cdb, command.cdbLen);

    uint32_t returned = 0;
    if (!m_calls->IoControl(it->second, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request, &request,
                            sizeof request, returned)) {
        // Saved before the error texts are built, since WindowsErrorText makes further Win32
        // calls.
        const uint32_t error = m_calls->LastError();
        result.osError = int(error);
        if (error == ERROR_ACCESS_DENIED)
            result.errorText =
                "Windows denied the command on " + device.node +
                ": run kestrova-cli from a command prompt opened with \"Run as administrator\"";
        else
            result.errorText =
                "the SCSI pass-through call on " + device.node + " failed: " + WindowsErrorText(error);
        return result;
    }
    // Set only now: it says that the request got through, not that the target accepted it.
    result.transportOk = true;
    result.scsiStatus = sptd.ScsiStatus;
    // The driver sets SenseInfoLength to what it wrote; never more than the area holds.
    result.senseLen = std::min<uint8_t>(sptd.SenseInfoLength, kPassThroughSenseSize);
    std::memcpy(result.sense, request.sense, result.senseLen);
    // The driver replaces DataTransferLength with the bytes moved: 4096 asked and 512 moved leave
    // a residual of 3584. The comparison keeps the unsigned subtraction from wrapping.
    if (moves && sptd.DataTransferLength <= command.dataLen)
        result.residual = int32_t(command.dataLen - sptd.DataTransferLength);
    return result;
}
