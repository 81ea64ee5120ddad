/*
 * Checks what the Windows backend sends to the system and how it reads the answers, without real
 * adapters. FakeWin32 replaces the Win32 calls: it opens adapters up to adapterCount, answers the
 * inquiry call from hand-built BusInfo buffers, answers pass-through calls from its status and
 * sense fields, and records the requests. The fixture puts a CScsiPort over CWindowsScsiDriver and
 * this fake, so a command travels from a ScsiRequestBlock down to the recorded bytes. Further
 * tests call ParseAdapterBusInfo directly with damaged buffers, and the last one uses the real
 * system calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "scsi/CScsiPort.h"
#include "scsi/WindowsScsiDriver.h"

namespace {

// Values of the Win32 headers, written out so that the test states what the backend must send.
constexpr uint32_t kGenericReadWrite = 0xC0000000;
constexpr uint32_t kShareReadWrite = 0x3;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorIoDevice = 1117;

// The x86-64 layout of SCSI_PASS_THROUGH_DIRECT and the sense area behind it.
constexpr size_t kSptdSize = 56;
// 56 + 32 = 88 bytes, expected as both the input and the output size of each pass-through call.
constexpr size_t kRequestSize = kSptdSize + 32;

// Joins two little-endian halves, low half first; used to read the data pointer at offset 24 of
// the request.
uint64_t Le64(const std::vector<uint8_t>& b, size_t at) {
    return uint64_t(GetLe32(b.data() + at)) | (uint64_t(GetLe32(b.data() + at + 4)) << 32);
}
// SCSI_ADAPTER_BUS_INFO built by hand in a 2048-byte buffer.
struct BusInfo {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kInquiryDataBufferSize, 0);
    void Buses(uint8_t count) { bytes[0] = count; }
    // A 4-byte header is followed by 8 bytes per bus, the offset being the second four: bus 0
    // keeps it at 8, bus 1 at 16. The first entry can therefore start at 12 with one bus and at 20
    // with two.
    void BusAt(int bus, uint32_t offset) { PutLe32(bytes.data() + 4 + size_t(bus) * 8 + 4, offset); }
    // One SCSI_INQUIRY_DATA at `at` with a standard inquiry answer of 36 bytes.
    void Entry(uint32_t at, uint8_t path, uint8_t target, uint8_t lun, uint8_t type, uint32_t next,
               const char* product = "Sampler A3000") {
        bytes[at] = path;
        bytes[at + 1] = target;
        bytes[at + 2] = lun;
        bytes[at + 3] = 1;
        PutLe32(bytes.data() + at + 4, 36);
        // The next offset counts from the start of the buffer, not from this entry, and 0 ends the
        // chain. An entry takes 12 + 36 = 48 bytes, so one at 12 can be followed by one at 60.
        PutLe32(bytes.data() + at + 8, next);
        bytes[at + 12] = type;
        std::memcpy(&bytes[at + 12 + 8], "YAMAHA  ", 8);
        // One byte more than the field, for the terminator that snprintf writes; only the 16
        // padded characters are copied.
        char text[17];
        std::snprintf(text, sizeof text, "%-16s", product);
        std::memcpy(&bytes[at + 12 + 16], text, 16);
    }
};

struct IoCall {
    Win32Handle handle = nullptr;
    uint32_t code = 0;
    uint32_t inSize = 0;
    uint32_t outSize = 0;
    bool sameBuffer = false;
    std::vector<uint8_t> in; // what the backend handed over
};

// Answers the Win32 calls from a table and keeps what it was asked.
class FakeWin32 : public IWin32Calls {
  public:
    std::map<std::wstring, uint32_t> openErrors; // names not listed open (up to adapterCount)
    int adapterCount = 1;
    std::map<int, BusInfo> inquiry; // adapter -> its bus info; absent: the call fails
    uint32_t inquiryReturned = kInquiryDataBufferSize;
    uint32_t passThroughError = 0; // non-zero: the call fails with it
    uint8_t scsiStatus = 0;
    std::vector<uint8_t> sense; // written at SenseInfoOffset
    std::vector<std::wstring> opened;
    std::vector<uint32_t> openArgs;
    std::vector<IoCall> calls;
    std::vector<Win32Handle> closed;
    uint32_t lastError = 0;

    Win32Handle OpenFile(const std::wstring& name, uint32_t access, uint32_t share, uint32_t disposition,
                         uint32_t flags) override {
        opened.push_back(name);
        // Only the latest open is kept here, while the names of all opens pile up in opened.
        openArgs = {access, share, disposition, flags};
        auto error = openErrors.find(name);
        int n = -1;
        // A name of another form leaves n at -1 and is refused like a missing adapter.
        std::swscanf(name.c_str(), L"\\\\.\\SCSI%d:", &n);
        if (error != openErrors.end() || n < 0 || n >= adapterCount) {
            // An error listed by the test goes before the general "not found", which is what ends
            // a scan after the last adapter.
            lastError = error != openErrors.end() ? error->second : kErrorFileNotFound;
            return kInvalidWin32Handle;
        }
        // The handle carries the adapter number, 0x100 for adapter 0 and 0x101 for adapter 1;
        // IoControl subtracts 0x100 to find the matching bus info.
        return reinterpret_cast<Win32Handle>(intptr_t(0x100 + n));
    }
    bool IoControl(Win32Handle handle, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                   uint32_t& returned) override {
        IoCall call{handle, code, inSize, outSize, in == out && in != nullptr, {}};
        // Copied before the answer is written: a pass-through request uses one buffer for both
        // directions, and the answer would overwrite the status and sense fields the test wants to
        // see.
        if (in != nullptr) call.in.assign(static_cast<uint8_t*>(in), static_cast<uint8_t*>(in) + inSize);
        calls.push_back(call);
        const int adapter = int(reinterpret_cast<intptr_t>(handle) - 0x100);
        if (code == kIoctlScsiGetInquiryData) {
            auto it = inquiry.find(adapter);
            if (it == inquiry.end()) {
                lastError = kErrorIoDevice;
                return false;
            }
            std::memcpy(out, it->second.bytes.data(), std::min<size_t>(outSize, it->second.bytes.size()));
            returned = inquiryReturned;
            return true;
        }
        // Every code other than the inquiry one is treated as a pass-through; the test checks the
        // code itself.
        if (passThroughError != 0) {
            lastError = passThroughError;
            return false;
        }
        auto* bytes = static_cast<uint8_t*>(out);
        bytes[2] = scsiStatus;
        // Reads the low two bytes of the sense offset, enough for the expected 56.
        uint32_t senseAt = bytes[32] | (bytes[33] << 8);
        // Gives no more sense than the request asked for: with 16 bytes set and a length of 14, 14
        // are written and byte 7 reports 14.
        size_t n = std::min<size_t>(sense.size(), bytes[7]);
        if (senseAt + n <= outSize) std::memcpy(bytes + senseAt, sense.data(), n);
        bytes[7] = uint8_t(n);
        returned = outSize;
        return true;
    }
    bool Close(Win32Handle handle) override {
        closed.push_back(handle);
        return true;
    }
    uint32_t LastError() override { return lastError; }
    std::string ErrorText(uint32_t error) override {
        // Other errors have no text here, so the advice expected for "access denied" has to come
        // from the backend itself.
        return error == kErrorIoDevice ? "The request could not be performed because of an I/O device error."
                                       : "";
    }
};

class WindowsScsiDriverTest : public ::testing::Test {
  protected:
    // Shared between the test and the backend, so a test can change the answers after the scan and
    // read the records later.
    std::shared_ptr<FakeWin32> win = std::make_shared<FakeWin32>();

    // A port over adapter 0 with the sampler at target 5 on path 1 (commands still go with path 0).
    std::unique_ptr<CScsiPort> ScanWithSampler() {
        BusInfo info;
        info.Buses(1);
        info.BusAt(0, 16);
        info.Entry(16, 1, 5, 0, 0x03, 0);
        // The bus info has to be in place before Rescan, which reads it.
        win->inquiry[0] = info;
        auto port = std::make_unique<CScsiPort>(std::make_shared<CWindowsScsiDriver>(win));
        port->Rescan(0);
        return port;
    }
};

// Sends four commands through the port and compares the recorded request byte by byte. They cover
// data in, data out and no data, since the direction code, the length and the pointer all depend
// on that.
TEST_F(WindowsScsiDriverTest, EachCommandIsOnePassThroughDirectWithTheSenseAfterIt) {
    struct Case {
        const char* name;
        std::vector<uint8_t> cdb;
        uint8_t flags;
        uint32_t length;
        uint8_t dataIn; // SCSI_IOCTL_DATA_IN 1, OUT 0, UNSPECIFIED 2
    };
    // Each length agrees with its command bytes: 0x01 0x2C is 300 for SEND, 0x01 0x00 is 256 for
    // RECEIVE, and 36 stands in byte 4 of INQUIRY.
    const Case cases[] = {
        {"INQUIRY", {0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, 36, 1},
        {"SEND (6)", {0x0A, 0, 0x00, 0x01, 0x2C, 0}, SRB_DIR_OUT, 300, 0},
        {"RECEIVE (6)", {0x08, 0, 0x00, 0x01, 0x00, 0}, SRB_DIR_IN, 256, 1},
        {"TEST UNIT READY", {0x00, 0, 0, 0, 0, 0}, 0, 0, 2},
    };
    auto port = ScanWithSampler();
    ASSERT_EQ(port->m_adapterCount, 1);
    EXPECT_EQ(port->m_addresses, std::list<uint32_t>{MakeScsiAddress(0, 1, 5, 0)}); // listed with its path
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the inquiry call of the scan, or the calls of the case before, so that exactly one
        // call must remain.
        win->calls.clear();
        std::vector<uint8_t> data(512, 0x5A);
        ScsiRequestBlock srb;
        srb.SRB_HaId = 0;
        srb.SRB_Target = 5;
        srb.SRB_Flags = c.flags;
        srb.SRB_BufLen = c.length;
        srb.SRB_BufPointer = c.length ? data.data() : nullptr;
        std::memcpy(srb.CDBByte, c.cdb.data(), c.cdb.size());
        port->ExecuteRequest(srb);
        EXPECT_EQ(srb.SRB_Status, SS_COMP);
        ASSERT_EQ(win->calls.size(), 1u);
        const IoCall& call = win->calls[0];
        // IOCTL_SCSI_PASS_THROUGH_DIRECT, written as a number so that a wrong constant in the
        // backend shows.
        EXPECT_EQ(call.code, 0x4D014u);
        EXPECT_EQ(call.handle, reinterpret_cast<Win32Handle>(intptr_t(0x100)));
        EXPECT_EQ(call.inSize, kRequestSize);
        EXPECT_EQ(call.outSize, kRequestSize);
        EXPECT_TRUE(call.sameBuffer);
        const std::vector<uint8_t>& b = call.in;
        ASSERT_EQ(b.size(), kRequestSize);
        EXPECT_EQ(GetLe16(b.data() + 0), kSptdSize); // Length: the structure of a 64-bit program
        EXPECT_EQ(b[2], 0);               // ScsiStatus
        EXPECT_EQ(b[3], 0);               // PathId: always 0
        EXPECT_EQ(b[4], 5);               // TargetId
        EXPECT_EQ(b[5], 0);               // Lun
        EXPECT_EQ(b[6], 6);               // CdbLength
        EXPECT_EQ(b[7], 14);              // SenseInfoLength
        EXPECT_EQ(b[8], c.dataIn);
        EXPECT_EQ(GetLe32(b.data() + 12), c.length); // DataTransferLength
        EXPECT_EQ(GetLe32(b.data() + 16), 10u);      // TimeOutValue
        EXPECT_EQ(Le64(b, 24), c.length ? uint64_t(reinterpret_cast<uintptr_t>(data.data())) : 0u);
        EXPECT_EQ(GetLe32(b.data() + 32), kSptdSize); // SenseInfoOffset: right after the structure
        std::vector<uint8_t> cdb(b.begin() + 36, b.begin() + 52);
        // The command field is always 16 bytes wide, at 36 to 51; a 6-byte command leaves ten
        // zeros behind it.
        std::vector<uint8_t> expected = c.cdb;
        expected.resize(16, 0);
        EXPECT_EQ(cdb, expected);
        // The last 36 bytes, 4 of padding and 32 of sense area, must go out as zeros.
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 52, b.end()), std::vector<uint8_t>(kRequestSize - 52, 0));
    }
}

// A command the device rejects is still a successful Windows call: the status byte 2 makes it
// SS_ERR, and the sense travels back into the request block.
TEST_F(WindowsScsiDriverTest, CheckConditionBringsTheSenseBytesBack) {
    auto port = ScanWithSampler();
    win->scsiStatus = 2;
    // The two 0xEE bytes lie beyond the 14 asked for and must not turn up in SenseArea.
    win->sense = {0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x20, 0x00, 0xEE, 0xEE};
    ScsiRequestBlock srb;
    srb.SRB_Target = 5;
    srb.CDBByte[0] = 0x08;
    port->ExecuteRequest(srb);
    EXPECT_EQ(srb.SRB_Status, SS_ERR);
    EXPECT_EQ(srb.SRB_TargStat, 2);
    const std::vector<uint8_t> got(srb.SenseArea, srb.SenseArea + 16);
    std::vector<uint8_t> want(win->sense.begin(), win->sense.begin() + 14);
    want.resize(16, 0); // only the 14 bytes asked for
    EXPECT_EQ(got, want);
}

// Here the Windows call itself fails, so the status is SS_PASSTHROUGH_FAILED and not SS_ERR, and
// the error text has to explain it. The number 1117 is not in the fake's text, so the backend must
// add it.
TEST_F(WindowsScsiDriverTest, AFailedPassThroughCallSaysWhatWindowsSaid) {
    auto port = ScanWithSampler();
    win->passThroughError = kErrorIoDevice;
    ScsiRequestBlock srb;
    srb.SRB_Target = 5;
    srb.CDBByte[0] = 0x12;
    port->ExecuteRequest(srb);
    EXPECT_EQ(srb.SRB_Status, SS_PASSTHROUGH_FAILED);
    EXPECT_NE(port->LastErrorText().find("because of an I/O device error"), std::string::npos)
        << port->LastErrorText();
    EXPECT_NE(port->LastErrorText().find("(Windows error 1117)"), std::string::npos);

    // The same request again with another error: the text must be replaced by the new one.
    win->passThroughError = kErrorAccessDenied;
    port->ExecuteRequest(srb);
    EXPECT_NE(port->LastErrorText().find("Run as administrator"), std::string::npos) << port->LastErrorText();
}

TEST_F(WindowsScsiDriverTest, TheScanOpensAdaptersInOrderUntilOneIsMissing) {
    win->adapterCount = 2;
    BusInfo two;
    two.Buses(1);
    two.BusAt(0, 12);
    two.Entry(12, 0, 2, 0, 0x00, 60, "DISK");
    two.Entry(60, 0, 5, 0, 0x03, 0);
    win->inquiry[0] = two;
    BusInfo one;
    one.Buses(1);
    one.BusAt(0, 12);
    one.Entry(12, 0, 3, 0, 0x03, 0);
    win->inquiry[1] = one;
    {
        // The port holds the only lasting reference to this backend, so the end of the block
        // destroys both and the handles can be counted afterwards.
        CScsiPort port(std::make_shared<CWindowsScsiDriver>(win));
        port.Rescan(0);
        // Adapter 2 is tried although only two exist; its failure to open is what ends the scan.
        EXPECT_EQ(win->opened,
                  (std::vector<std::wstring>{L"\\\\.\\SCSI0:", L"\\\\.\\SCSI1:", L"\\\\.\\SCSI2:"}));
        EXPECT_EQ(win->openArgs,
                  (std::vector<uint32_t>{kGenericReadWrite, kShareReadWrite, kOpenExisting, 0}));
        EXPECT_EQ(port.m_adapterCount, 2);
        // The address list runs backwards: adapter 1 was scanned last and stands first, and on
        // adapter 0 target 5 stands before target 2.
        EXPECT_EQ(port.m_addresses,
                  (std::list<uint32_t>{MakeScsiAddress(1, 0, 3, 0), MakeScsiAddress(0, 0, 5, 0),
                                       MakeScsiAddress(0, 0, 2, 0)}));
        ASSERT_EQ(win->calls.size(), 2u);
        // IOCTL_SCSI_GET_INQUIRY_DATA, sent once for each adapter that opened.
        EXPECT_EQ(win->calls[0].code, 0x4100Cu);
        EXPECT_EQ(win->calls[0].outSize, 2048u);
        EXPECT_EQ(port.Devices()[1].info.model, "Sampler A3000");
        // The padding blanks of the 8-byte vendor field are gone.
        EXPECT_EQ(port.Devices()[1].info.vendor, "YAMAHA");
        // The handles stay open after the scan, because later commands are sent through them.
        EXPECT_TRUE(win->closed.empty());
    }
    // The adapters' handles are closed with the backend.
    EXPECT_EQ(win->closed.size(), 2u);
}

TEST_F(WindowsScsiDriverTest, AdaptersThatCannotBeUsedAreNamedInPlainWords) {
    struct Case {
        const char* name;
        uint32_t error;
        const char* says;
    };
    const Case cases[] = {
        {"access denied", kErrorAccessDenied, "Run as administrator"},
        {"no adapter", kErrorFileNotFound, "Windows has no \\\\.\\SCSI0: (check in the Device Manager"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win->openErrors[L"\\\\.\\SCSI0:"] = c.error;
        // Kept in a variable of its own because DiscoveryError belongs to the backend, not to the
        // port.
        auto driver = std::make_shared<CWindowsScsiDriver>(win);
        CScsiPort port(driver);
        port.Rescan(0);
        EXPECT_EQ(port.m_adapterCount, 0);
        EXPECT_NE(driver->DiscoveryError().find(c.says), std::string::npos) << driver->DiscoveryError();
    }

    // An adapter whose device list cannot be read still counts; it just has no devices.
    win->openErrors.clear();
    // With no bus info the fake lets the adapter open but fails its inquiry call.
    win->inquiry.clear();
    auto driver = std::make_shared<CWindowsScsiDriver>(win);
    CScsiPort port(driver);
    port.Rescan(0);
    EXPECT_EQ(port.m_adapterCount, 1);
    EXPECT_TRUE(port.Devices().empty());
    EXPECT_NE(driver->DiscoveryError().find("does not list its devices"), std::string::npos);
    ScsiRequestBlock srb;
    srb.SRB_Cmd = SC_HA_INQUIRY;
    port.ExecuteRequest(srb);
    EXPECT_EQ(srb.SRB_Status, SS_NO_DEVICE);
}

struct Found {
    uint8_t path, target, lun, type;
    bool operator==(const Found&) const = default;
};

// Passes size on as the number of valid bytes, which may be less than the buffer holds. It also
// checks a rule for every case: a reason is given exactly when parsing fails.
std::vector<Found> Parse(const BusInfo& info, uint32_t size, bool& ok) {
    std::vector<ScsiDeviceInfo> devices;
    std::string why;
    ok = ParseAdapterBusInfo(info.bytes.data(), size, devices, why);
    EXPECT_EQ(ok, why.empty()) << why;
    std::vector<Found> found;
    for (const auto& d : devices)
        found.push_back({d.path, d.target, d.lun, d.peripheral});
    return found;
}

// Each case is a buffer, the number of valid bytes, the devices expected in order, and whether
// parsing succeeds. Devices are compared after a failure too, since those read before the damage
// are kept.
TEST(AdapterBusInfoTest, DevicesAreReadOnlyFromInsideTheBuffer) {
    struct Case {
        const char* name;
        BusInfo info;
        uint32_t size;
        std::vector<Found> found;
        bool ok;
    };
    std::vector<Case> cases;
    {
        Case c{"one bus", {}, 2048, {{0, 5, 0, 3}}, true};
        c.info.Buses(1);
        c.info.BusAt(0, 12);
        c.info.Entry(12, 0, 5, 0, 3, 0);
        cases.push_back(c);
    }
    {
        Case c{"two buses", {}, 2048, {{0, 2, 0, 0}, {1, 3, 1, 3}}, true};
        c.info.Buses(2);
        c.info.BusAt(0, 20);
        c.info.BusAt(1, 100);
        c.info.Entry(20, 0, 2, 0, 0, 0);
        c.info.Entry(100, 1, 3, 1, 3, 0);
        cases.push_back(c);
    }
    {
        Case c{"a chain", {}, 2048, {{0, 1, 0, 5}, {0, 4, 0, 0}, {0, 6, 0, 3}}, true};
        c.info.Buses(1);
        // The chain runs 12, 200, 64 and so also goes backwards in the buffer; devices come in
        // chain order, not by position.
        c.info.BusAt(0, 12);
        c.info.Entry(12, 0, 1, 0, 5, 200);
        c.info.Entry(200, 0, 4, 0, 0, 64);
        c.info.Entry(64, 0, 6, 0, 3, 0);
        cases.push_back(c);
    }
    {
        Case c{"zero offset: a bus without devices", {}, 2048, {{1, 3, 0, 3}}, true};
        c.info.Buses(2);
        // Zero would point at the header itself; it means no devices, and the next bus is still
        // read.
        c.info.BusAt(0, 0);
        c.info.BusAt(1, 20);
        c.info.Entry(20, 1, 3, 0, 3, 0);
        cases.push_back(c);
    }
    {
        Case c{"offset past the end", {}, 2048, {}, false};
        c.info.Buses(1);
        c.info.BusAt(0, 5000);
        cases.push_back(c);
    }
    {
        Case c{"entry cut by the bytes returned", {}, 100, {}, false};
        c.info.Buses(1);
        // 90 + 12 = 102 is more than 100, so even the fixed part of the entry does not fit,
        // although the buffer behind it is larger.
        c.info.BusAt(0, 90);
        c.info.Entry(90, 0, 1, 0, 0, 0);
        cases.push_back(c);
    }
    {
        Case c{"next offset past the end keeps the devices before it", {}, 2048, {{0, 1, 0, 0}}, false};
        c.info.Buses(1);
        c.info.BusAt(0, 12);
        // Close to the 32-bit limit: adding the 48 bytes of an entry would wrap around to 32 and
        // seem to lie inside the buffer.
        c.info.Entry(12, 0, 1, 0, 0, 0xFFFFFFF0u);
        cases.push_back(c);
    }
    {
        Case c{"a chain that loops", {}, 2048, {{0, 1, 0, 0}, {0, 2, 0, 0}}, false};
        c.info.Buses(1);
        c.info.BusAt(0, 12);
        c.info.Entry(12, 0, 1, 0, 0, 60);
        // Points back to the first entry. Parsing must stop and report failure, with each of the
        // two devices listed once.
        c.info.Entry(60, 0, 2, 0, 0, 12);
        cases.push_back(c);
    }
    {
        Case c{"more buses than the buffer holds", {}, 20, {}, false};
        // 255 buses need 4 + 255 * 8 = 2044 bytes, but only 20 are valid, room for two.
        c.info.Buses(255);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        EXPECT_EQ(Parse(c.info, c.size, ok), c.found);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(AdapterBusInfoTest, AShortInquiryAnswerGivesNoNames) {
    BusInfo info;
    info.Buses(1);
    info.BusAt(0, 12);
    info.Entry(12, 0, 5, 0, 3, 0);
    std::vector<ScsiDeviceInfo> devices;
    std::string why;
    // The buffer ends inside the vendor field: nothing is read past it, and no name is made up.
    ASSERT_TRUE(ParseAdapterBusInfo(info.bytes.data(), 12 + 12 + 12, devices, why));
    // With 36 valid bytes, 12 of the inquiry answer remain: the type in its first byte is
    // readable, while the vendor field, bytes 8 to 15, is cut in half. The device still counts.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].peripheral, 3);
    EXPECT_EQ(devices[0].vendor, "");
    EXPECT_EQ(devices[0].model, "");
}

// Uses the real Windows calls, so the message wording depends on the system language; the test
// therefore asks only for some text without a line end.
TEST(SystemWin32CallsTest, WindowsErrorsComeWithTheirText) {
    auto calls = CreateSystemWin32Calls();
    const std::string text = calls->ErrorText(kErrorAccessDenied);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    // A name that no Windows gives an adapter does not open, and says so.
    EXPECT_EQ(calls->OpenFile(L"\\\\.\\SCSI250:", kGenericReadWrite, kShareReadWrite, kOpenExisting, 0),
              kInvalidWin32Handle);
    EXPECT_NE(calls->LastError(), 0u);
}

} // namespace
