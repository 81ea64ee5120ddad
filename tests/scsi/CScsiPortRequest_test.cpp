/*
 * Checks how CScsiPort turns a request block into a driver command and the driver's answer back
 * into a status. A test sets up a fake driver, calls Scan, fills a block and passes it to
 * ExecuteRequest, whose outcome is in SRB_Status and LastErrorText. The block passes through
 * adapter lookup, device lookup and command choice before the driver is called. The fake records
 * the commands it receives, so a test can also prove that a refused block went nowhere.
 * DescribeSense, which words the sense data, is tested on its own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FakeScsiDriver.h"
#include "scsi/CScsiPort.h"
#include "scsi/ScsiSense.h"

namespace {

// A well-formed block that moves no data; tests change the fields they care about. The 14 sense
// bytes are the fewest that still hold the additional codes at bytes 12 and 13.
ScsiRequestBlock ExecBlock(uint8_t ha, uint8_t target, uint8_t lun = 0) {
    ScsiRequestBlock srb;
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = ha;
    srb.SRB_Target = target;
    srb.SRB_Lun = lun;
    srb.SRB_CDBLen = 6;
    srb.SRB_SenseLen = 14;
    srb.CDBByte[0] = 0x00; // TEST UNIT READY
    return srb;
}

// Status 2 with fixed-format sense: 70h in byte 0, the key in byte 2, the additional codes in
// bytes 12 and 13. The other bytes count up from A0h, so a byte that was shifted, cut off or not
// copied shows up in a comparison.
ScsiCommandResult CheckCondition() {
    ScsiCommandResult result;
    result.transportOk = true;
    result.scsiStatus = 2;
    for (int i = 0; i < 32; ++i)
        result.sense[i] = uint8_t(0xA0 + i);
    result.sense[0] = 0x70;
    result.sense[2] = 0x05;
    result.sense[12] = 0x20;
    result.sense[13] = 0x00;
    result.senseLen = 18;
    return result;
}

class ScsiPortTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeScsiDriver> driver = std::make_shared<FakeScsiDriver>();
    std::unique_ptr<CScsiPort> port;

    // Devices have to be added first, since the scan is what makes them known to the port. A test
    // that replaces driver must scan again, as the old port still holds the old driver.
    void Scan() {
        port = std::make_unique<CScsiPort>(driver);
        port->Rescan(0);
    }
};

TEST_F(ScsiPortTest, ScanOpensAdaptersUntilTheFirstMissingOne) {
    driver->Add(0, 2, "disk");
    driver->Add(0, 5, "Sampler A3000");
    driver->Add(1, 3, "cdrom", 0x05, 0, 1);
    Scan();
    // Adapter 2 is tried and missing, which ends the scan, so it is in this list but not in the
    // count.
    EXPECT_EQ(driver->opened, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(port->m_adapterCount, 2);
    // The list is newest first, while Devices() below keeps the order of the scan.
    EXPECT_EQ(port->m_addresses,
              (std::list<uint32_t>{MakeScsiAddress(1, 0, 3, 1), MakeScsiAddress(0, 0, 5, 0),
                                   MakeScsiAddress(0, 0, 2, 0)}));
    ASSERT_EQ(port->Devices().size(), 3u);
    EXPECT_EQ(port->Devices()[0].info.target, 2);
    EXPECT_EQ(port->Devices()[1].info.target, 5);
    EXPECT_EQ(port->Devices()[2].info.target, 3);
    EXPECT_EQ(port->Devices()[2].info.adapter, 1);
    // One byte each, lowest first: adapter, path, target, logical unit.
    EXPECT_EQ(MakeScsiAddress(1, 2, 3, 4), 0x04030201u);
}

TEST_F(ScsiPortTest, NoAdapterMeansEveryRequestIsInvalidHa) {
    Scan();
    EXPECT_EQ(port->m_adapterCount, 0);
    EXPECT_TRUE(port->m_addresses.empty());
    auto srb = ExecBlock(0, 0);
    // ExecuteRequest returns 0 even for a refused block; callers have to read SRB_Status.
    EXPECT_EQ(port->ExecuteRequest(srb), 0);
    EXPECT_EQ(srb.SRB_Status, SS_INVALID_HA);
    EXPECT_FALSE(port->LastErrorText().empty());
    EXPECT_TRUE(driver->commands.empty());
}

TEST_F(ScsiPortTest, AdapterWhoseListingFailsStillCounts) {
    driver->Add(0, 1, "disk");
    driver->Add(1, 4, "disk");
    // One entry per adapter: the first opens but cannot list its devices. It still counts, so the
    // second keeps the number 1 in its addresses.
    driver->listFails = {true, false};
    Scan();
    EXPECT_EQ(port->m_adapterCount, 2);
    EXPECT_EQ(port->m_addresses, (std::list<uint32_t>{MakeScsiAddress(1, 0, 4, 0)}));
    auto srb = ExecBlock(0, 1);
    port->ExecuteRequest(srb);
    // Adapter 0 exists, so the answer is a missing device and not an invalid adapter, although the
    // fake has a disk at target 1.
    EXPECT_EQ(srb.SRB_Status, SS_NO_DEVICE);
}

TEST_F(ScsiPortTest, LookupComesBeforeTheCommand) {
    driver->Add(0, 2, "disk", 0x00);
    driver->Add(0, 6, "Sampler A3000", 0x03);
    driver->Add(1, 0, "disk");
    Scan();
    // The rows fix the order of the checks: adapter, then device, then command. Command 7 on
    // adapter 9 is therefore an invalid adapter, and on the absent target 3 a missing device. Even
    // the adapter inquiry needs a device at the address it names.
    struct Case {
        const char* what;
        uint8_t cmd, ha, target;
        uint8_t status;
    } cases[] = {
        {"invalid adapter", SC_EXEC_SCSI_CMD, 2, 2, SS_INVALID_HA},
        {"sentinel adapter", SC_EXEC_SCSI_CMD, kScsiNoDeviceHa, 2, SS_INVALID_HA},
        {"no device", SC_EXEC_SCSI_CMD, 0, 3, SS_NO_DEVICE},
        {"no device, adapter inquiry", SC_HA_INQUIRY, 0, 3, SS_NO_DEVICE},
        {"no device, unknown command", 7, 0, 3, SS_NO_DEVICE},
        {"invalid adapter, unknown command", 7, 9, 2, SS_INVALID_HA},
        {"unknown command", 3, 0, 2, SS_INVALID_CMD},
        {"adapter inquiry", SC_HA_INQUIRY, 0, 6, SS_COMP},
        {"device type", SC_GET_DEV_TYPE, 0, 6, SS_COMP},
        {"command", SC_EXEC_SCSI_CMD, 1, 0, SS_COMP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto srb = ExecBlock(c.ha, c.target);
        srb.SRB_Cmd = c.cmd;
        EXPECT_EQ(port->ExecuteRequest(srb), 0);
        EXPECT_EQ(srb.SRB_Status, c.status);
        // The port keeps the last block with its final status, for refused blocks too.
        EXPECT_EQ(port->LastRequest().SRB_Status, c.status);
        EXPECT_EQ(port->LastErrorText().empty(), c.status == SS_COMP);
        if (c.cmd == SC_HA_INQUIRY && c.status == SS_COMP) {
            // Both scanned adapters are counted, whichever one was asked.
            EXPECT_EQ(srb.HA_Count, 2);
            EXPECT_EQ(srb.HA_Unique[3], 16);
        }
        if (c.cmd == SC_GET_DEV_TYPE && c.status == SS_COMP) {
            EXPECT_EQ(srb.SRB_DeviceType, 0x03);
        }
    }
    EXPECT_EQ(driver->commands.size(), 1u); // only the one real command reached the driver
}

TEST_F(ScsiPortTest, CommandCarriesDirectionTimeoutAndPathZero) {
    driver->Add(0, 5, "Sampler A3000", 0x03, /*path*/ 1);
    Scan();
    // The list keeps the path 1 that the scan found, but the request goes out with path 0 and
    // still reaches the device, as the last check in the loop shows.
    EXPECT_EQ(port->m_addresses.front(), MakeScsiAddress(0, 1, 5, 0));
    struct Case {
        uint8_t flags;
        ScsiDirection direction;
    } cases[] = {
        {SRB_DIR_IN, ScsiDirection::In}, {SRB_DIR_OUT, ScsiDirection::Out}, {0, ScsiDirection::None}};
    uint8_t buffer[11] = {};
    for (const auto& c : cases) {
        auto srb = ExecBlock(0, 5);
        srb.SRB_Flags = c.flags;
        srb.SRB_BufLen = sizeof buffer;
        srb.SRB_BufPointer = buffer;
        srb.CDBByte[0] = 0x0A;
        // The length byte of SEND (6) agrees with the buffer: 0Bh is 11.
        srb.CDBByte[4] = 0x0B;
        port->ExecuteRequest(srb);
        EXPECT_EQ(srb.SRB_Status, SS_COMP);
        const ScsiCommand& sent = driver->commands.back();
        EXPECT_EQ(sent.direction, c.direction);
        EXPECT_EQ(sent.timeoutSeconds, 10u);
        EXPECT_EQ(sent.cdbLen, 6);
        EXPECT_EQ(driver->cdbs.back(), (std::vector<uint8_t>{0x0A, 0, 0, 0, 0x0B, 0}));
        // Without a direction flag the length is sent as 0, although the block still names a
        // buffer of 11 bytes.
        EXPECT_EQ(sent.dataLen, c.direction == ScsiDirection::None ? 0u : sizeof buffer);
        EXPECT_EQ(driver->executedOn.back().path, 0);
    }
}

TEST_F(ScsiPortTest, CheckConditionCopiesTheSenseBytesAskedFor) {
    auto& device = driver->Add(0, 5, "Sampler A3000");
    device.respond = [](const ScsiCommand&) { return CheckCondition(); };
    Scan();
    // 14 cuts the sense short, 0 asks for none, 16 is the most that is copied, and 40 is held to
    // that limit.
    for (uint8_t senseLen : {uint8_t(14), uint8_t(0), uint8_t(16), uint8_t(40)}) {
        SCOPED_TRACE(int(senseLen));
        auto srb = ExecBlock(0, 5);
        srb.SRB_SenseLen = senseLen;
        std::memset(srb.SenseArea, 0x5A, sizeof srb.SenseArea);
        port->ExecuteRequest(srb);
        EXPECT_EQ(srb.SRB_Status, SS_ERR);
        EXPECT_EQ(srb.SRB_TargStat, 2);
        size_t copied = std::min<size_t>(senseLen, 16);
        ScsiCommandResult expected = CheckCondition();
        // With 14 asked for, bytes 14 and 15 come out as 0 and not 5Ah, so the area is cleared
        // before the copy. With 0 asked for it is not touched at all, and 5Ah stays.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(srb.SenseArea[i], i < copied ? expected.sense[i] : (senseLen == 0 ? 0x5A : 0)) << i;
        EXPECT_NE(port->LastErrorText().find("CHECK CONDITION"), std::string::npos);
        // The key is looked for only when the block asked for enough sense to hold the key and
        // both codes.
        if (senseLen >= 14) {
            EXPECT_NE(port->LastErrorText().find("ILLEGAL REQUEST"), std::string::npos);
        }
    }
}

TEST_F(ScsiPortTest, OtherTargetStatusLeavesTheSenseArea) {
    auto& device = driver->Add(0, 5, "Sampler A3000");
    device.respond = [](const ScsiCommand&) {
        // Starting from an answer that carries sense data makes the check mean something: the
        // bytes are there, but status 08h must not copy them.
        ScsiCommandResult result = CheckCondition();
        result.scsiStatus = 0x08; // BUSY
        return result;
    };
    Scan();
    auto srb = ExecBlock(0, 5);
    port->ExecuteRequest(srb);
    EXPECT_EQ(srb.SRB_Status, SS_ERR);
    EXPECT_EQ(srb.SRB_TargStat, 0x08);
    EXPECT_EQ(srb.SenseArea[0], 0);
    EXPECT_NE(port->LastErrorText().find("BUSY"), std::string::npos);
}

// After power-on or a bus reset: the same command goes once more, and only once.
TEST_F(ScsiPortTest, UnitAttentionSendsTheCommandOnceMore) {
    struct Case {
        const char* label;
        int unitAttentions; // answers with UNIT ATTENTION before the device serves the command
        uint8_t status;
        size_t commands; // commands the driver saw
    };
    // One attention is hidden from the caller, at the price of a second command. A device that
    // keeps answering so gets the same two commands, and the second answer is then reported as the
    // error.
    const Case cases[] = {
        {"none", 0, SS_COMP, 1},
        {"one", 1, SS_COMP, 2},
        {"every time", 1000, SS_ERR, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        driver = std::make_shared<FakeScsiDriver>();
        auto& device = driver->Add(0, 5, "Sampler A3000");
        int left = c.unitAttentions;
        // The lambda refers to left, which lives for one turn of the loop, so each turn needs its
        // own driver and device. An empty optional lets the fake give its ordinary answer.
        device.respond = [&left](const ScsiCommand&) -> std::optional<ScsiCommandResult> {
            if (left == 0) return std::nullopt;
            --left;
            ScsiCommandResult result = CheckCondition();
            result.sense[2] = 0x06;  // UNIT ATTENTION
            result.sense[12] = 0x29; // power on, reset, or bus device reset occurred
            return result;
        };
        Scan();
        auto srb = ExecBlock(0, 5);
        srb.CDBByte[0] = 0x0A; // SEND (6)
        port->ExecuteRequest(srb);
        EXPECT_EQ(srb.SRB_Status, c.status);
        ASSERT_EQ(driver->cdbs.size(), c.commands);
        // The last command seen must be the caller's own SEND and not, say, a request for sense.
        EXPECT_EQ(driver->cdbs.back()[0], 0x0A);
        if (c.status == SS_ERR) {
            EXPECT_NE(port->LastErrorText().find("UNIT ATTENTION"), std::string::npos)
                << port->LastErrorText();
            EXPECT_NE(port->LastErrorText().find("reset"), std::string::npos) << port->LastErrorText();
        }
    }
}

// Bits 0 and 7 of the status byte are reserved: the sg driver's documentation masks them (status & 0x7e).
TEST_F(ScsiPortTest, TheStatusByteIsReadWithoutItsReservedBits) {
    struct Case {
        uint8_t raw;
        uint8_t status;
        uint8_t targetStatus;
        bool sense;
    };
    // Worked through with the mask: 01h and 80h become 0, which is success; 03h and 83h become
    // 02h, CHECK CONDITION; 09h becomes 08h, BUSY. SRB_TargStat gets the masked value.
    const Case cases[] = {
        {0x01, SS_COMP, 0, false},  {0x80, SS_COMP, 0, false},   {0x03, SS_ERR, 0x02, true},
        {0x83, SS_ERR, 0x02, true}, {0x09, SS_ERR, 0x08, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.raw));
        driver = std::make_shared<FakeScsiDriver>();
        auto& device = driver->Add(0, 5, "Sampler A3000");
        device.respond = [&c](const ScsiCommand&) {
            // Sense data comes with each answer, so an area still at 0 shows that the status alone
            // decides whether it is copied.
            ScsiCommandResult result = CheckCondition();
            result.scsiStatus = c.raw;
            return result;
        };
        Scan();
        auto srb = ExecBlock(0, 5);
        port->ExecuteRequest(srb);
        EXPECT_EQ(srb.SRB_Status, c.status);
        if (c.status == SS_ERR) {
            EXPECT_EQ(srb.SRB_TargStat, c.targetStatus);
        }
        EXPECT_EQ(srb.SenseArea[0], c.sense ? 0x70 : 0);
        if (c.sense) {
            EXPECT_NE(port->LastErrorText().find("CHECK CONDITION: ILLEGAL REQUEST"), std::string::npos);
        }
    }
}

// The standard's texts, and the SMDI codes under sense key 09h, which the standard leaves to the vendor.
TEST(ScsiSenseTest, NamesTheStandardCodesAndSmdisOwn) {
    struct Case {
        uint8_t key, asc, ascq;
        const char* text;
    };
    const Case cases[] = {
        {0x05, 0x20, 0x00, "ILLEGAL REQUEST (asc 0x20, ascq 0x00: Invalid command operation code)"},
        {0x06, 0x29, 0x00,
         "UNIT ATTENTION (asc 0x29, ascq 0x00: Power on, reset, or bus device reset occurred)"},
        {0x09, 0x80, 0x00, "SMDI ERROR (asc 0x80, ascq 0x00: SEND while a reply is waiting)"},
        {0x09, 0x81, 0x00, "SMDI ERROR (asc 0x81, ascq 0x00: RECEIVE with no reply waiting)"},
        {0x09, 0x82, 0x00, "SMDI ERROR (asc 0x82, ascq 0x00: SEND shorter than 11 bytes)"},
        {0x09, 0x83, 0x00, "SMDI ERROR (asc 0x83, ascq 0x00: RECEIVE allocation shorter than 11 bytes)"},
        {0x09, 0x84, 0x00, "SMDI ERROR (asc 0x84, ascq 0x00: SEND that is not an SMDI message)"},
        {0x09, 0x85, 0x00,
         "SMDI ERROR (asc 0x85, ascq 0x00: transfer length and additional length disagree)"},
        {0x09, 0x86, 0x00, "SMDI ERROR (asc 0x86, ascq 0x00: wrong additional length for this message)"},
        // Not SMDI's: a vendor code under another key, and one past SMDI's range, stay numbers.
        {0x04, 0x80, 0x00, "HARDWARE ERROR (asc 0x80, ascq 0x00)"},
        {0x09, 0x87, 0x00, "VENDOR SPECIFIC(9) (asc 0x87, ascq 0x00)"},
    };
    for (const Case& c : cases) {
        // Fixed format: the key is in byte 2 and the codes in bytes 12 and 13. Byte 7 counts the
        // bytes after it, 10, for 18 in all.
        uint8_t fixed[18] = {0x70, 0, c.key, 0, 0, 0, 0, 10, 0, 0, 0, 0, c.asc, c.ascq};
        EXPECT_EQ(DescribeSense(fixed, sizeof fixed), c.text);
        // Descriptor format, marked by 72h, moves the key to byte 1 and the codes to bytes 2 and
        // 3. Both layouts must give the same text.
        uint8_t descriptor[8] = {0x72, c.key, c.asc, c.ascq, 0, 0, 0, 0};
        EXPECT_EQ(DescribeSense(descriptor, sizeof descriptor), c.text);
    }
    // Three bytes just reach the key. The text then stops after its name instead of reading past
    // the end for the codes.
    uint8_t cut[3] = {0x70, 0, 0x06}; // no room for the codes
    EXPECT_EQ(DescribeSense(cut, sizeof cut), "UNIT ATTENTION");
}

TEST_F(ScsiPortTest, TransportFailuresAre0xE0WithTheDriversText) {
    // The three ways a command can fail before the target gives a status. In the second row the
    // call itself worked, so transportOk alone does not mean success: a host status other than 0
    // fails it as well.
    struct Case {
        const char* what;
        bool accessible;
        bool transportOk;
        uint16_t hostStatus;
        const char* text;
    } cases[] = {
        {"call failed", true, false, 0, "input/output error on fake0:5"},
        {"host status", true, true, 0x01, "DID_NO_CONNECT"},
        {"not accessible", false, true, 0, "permission denied on /dev/sg3: add yourself to the group disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver = std::make_shared<FakeScsiDriver>();
        auto& device = driver->Add(0, 5, "Sampler A3000");
        // This has to be set before Scan, which is when the port learns of its devices. For a
        // device it may not open, the port reports accessError and sends nothing.
        device.info.accessible = c.accessible;
        device.info.accessError = c.accessible ? "" : c.text;
        device.respond = [c](const ScsiCommand&) {
            ScsiCommandResult result;
            result.transportOk = c.transportOk;
            result.hostStatus = c.hostStatus;
            result.osError = 5;
            result.errorText = c.text;
            return result;
        };
        Scan();
        auto srb = ExecBlock(0, 5);
        port->ExecuteRequest(srb);
        EXPECT_EQ(srb.SRB_Status, SS_PASSTHROUGH_FAILED);
        EXPECT_EQ(port->LastErrorText(), c.text);
        EXPECT_EQ(driver->commands.size(), c.accessible ? 1u : 0u);
    }
}

TEST_F(ScsiPortTest, MalformedBlocksNeverReachTheDriver) {
    driver->Add(0, 5, "Sampler A3000");
    Scan();
    // The device exists, so lookup passes and the block's own contents must stop it. This one
    // promises 44 bytes of input but is given no buffer to put them in.
    auto noBuffer = ExecBlock(0, 5);
    noBuffer.SRB_Flags = SRB_DIR_IN;
    noBuffer.SRB_BufLen = 44;
    auto longCdb = ExecBlock(0, 5);
    // A command length is refused at both ends: 17 is too long, and 0 further down leaves nothing
    // to send.
    longCdb.SRB_CDBLen = 17;
    auto noCdb = ExecBlock(0, 5);
    noCdb.SRB_CDBLen = 0;
    for (auto* srb : {&noBuffer, &longCdb, &noCdb}) {
        port->ExecuteRequest(*srb);
        EXPECT_EQ(srb->SRB_Status, SS_PASSTHROUGH_FAILED);
        EXPECT_FALSE(port->LastErrorText().empty());
    }
    // Checked after the loop, so it covers the three blocks together.
    EXPECT_TRUE(driver->commands.empty());
}

} // namespace
