#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "FakeScsiDriver.h"
#include "SupportedSamplers.h"
#include "TempDir.h"
#include "scsi/CScsiPort.h"

namespace {

// Records what a search reports: the range values in order, and the number of steps. The callbacks
// capture this, so a copied Progress would still write into the one it was copied from. Counts add
// up over several searches in one test.
struct Progress {
    std::vector<int> ranges;
    int steps = 0;
    CProgressCallback range{[this](int v) { ranges.push_back(v); }};
    CProgressCallback step{[this](int) { ++steps; }};
};

// In text mode, as a text editor reads it: Windows writes the listing with CR LF line ends.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class IdentifyTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeScsiDriver> driver = std::make_shared<FakeScsiDriver>();
    std::unique_ptr<CScsiPort> port;
    Progress progress;
    kestrova::test::TempDir dir;

    // Call it after the devices are added, and again after replacing driver: the port is built on
    // the driver held at that moment. The listing path belongs to the port, so it is set anew each
    // time.
    void Scan() {
        port = std::make_unique<CScsiPort>(driver);
        port->Rescan(0);
        port->m_strListingPath = dir.File("DeviceNames.txt");
    }
    uint8_t Find(bool listing, uint32_t& address) {
        return port->FindSampler(kProducts, kVendors, 3, address, progress.range, progress.step, listing);
    }
};

TEST_F(IdentifyTest, InquiryReturnsTheIdentificationAsSent) {
    driver->Add(0, 5, "Sampler A4000   ", 0x03).vendor = "YAMAHA  ";
    Scan();
    port->m_target = 5;
    // Each buffer is 4 bytes longer than its SCSI field of 16 or 8. The x filling below shows that
    // Inquiry itself writes the zeros after the text, and 0xEE cannot come from the 5-bit device
    // type.
    char product[20];
    char vendor[12];
    uint8_t type = 0xEE;
    std::memset(product, 'x', sizeof product);
    std::memset(vendor, 'x', sizeof vendor);
    port->Inquiry(product, vendor, type);
    EXPECT_EQ(std::string(product, 20), std::string("Sampler A4000   \0\0\0\0", 20));
    EXPECT_EQ(std::string(vendor, 12), std::string("YAMAHA  \0\0\0\0", 12));
    EXPECT_EQ(type, 3);
    // INQUIRY asks for 0x20 = 32 bytes, which ends just after the vendor (bytes 8 to 15) and the
    // product (16 to 31). The buffer behind it is larger, 44 bytes.
    EXPECT_EQ(driver->cdbs.back(), (std::vector<uint8_t>{0x12, 0, 0, 0, 0x20, 0}));
    EXPECT_EQ(driver->commands.back().dataLen, 44u);
    EXPECT_EQ(driver->commands.back().direction, ScsiDirection::In);
}

TEST_F(IdentifyTest, FailedInquiryIdentifiesNothing) {
    // The device writes a sampler's reply into the buffer, then reports failure: nothing of it may count.
    auto& device = driver->Add(0, 5, "Sampler A3000");
    // The product text lands where a good reply has it, at byte 16, so code that read the buffer
    // without looking at the result would find a sampler.
    device.respond = [](const ScsiCommand& command) {
        uint8_t reply[36] = {};
        std::copy_n("Sampler A3000   ", 16, reply + 16);
        std::memcpy(command.data, reply, sizeof reply);
        ScsiCommandResult result;
        result.errorText = "input/output error";
        return result;
    };
    Scan();
    port->m_target = 5;
    char product[20];
    char vendor[12];
    uint8_t type = 0;
    port->Inquiry(product, vendor, type);
    EXPECT_EQ(std::string(product, 20), std::string(20, '\0'));
    // 1Fh is the SCSI type for an unknown device or none. Leaving the 0 from above would have
    // meant a disk.
    EXPECT_EQ(type, 0x1F);
    uint32_t address = 0;
    EXPECT_EQ(Find(false, address), 0);
    EXPECT_EQ(port->VerifyDevice("Sampler A3000", "YAMAHA", 1, progress.range, progress.step), 0);
}

// The expected text has to match the start of the 16-byte product field, so its padding does not
// matter. "Sampler A300XYZ" fails at the 13th character. The ACME row passes although YAMAHA is
// asked for, and a match returns the model number that was passed in.
TEST_F(IdentifyTest, VerifyMatchesTheProductTextOnly) {
    struct Case {
        const char* product;
        const char* vendor;
        const char* expected;
        uint8_t model;
        uint8_t result;
    } cases[] = {
        {"Sampler A4000   ", "YAMAHA  ", "Sampler A4000", 2, 2},
        {"Sampler A4000   ", "YAMAHA  ", "Sampler A3000", 1, 0},
        {"Sampler A300XYZ ", "YAMAHA  ", "Sampler A3000", 1, 0},
        {"Sampler A5000   ", "ACME    ", "Sampler A5000", 3, 3},
        {"Sampler A3000   ", "YAMAHA  ", "", 1, 0},                         // empty text takes nothing
        {"Sampler A3000   ", "YAMAHA  ", "Sampler A3000   and more", 1, 0}, // longer than the field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product + std::string(" vs ") + c.expected);
        driver = std::make_shared<FakeScsiDriver>();
        driver->Add(0, 4, c.product).vendor = c.vendor;
        Scan();
        port->m_target = 4;
        EXPECT_EQ(port->VerifyDevice(c.expected, "YAMAHA", c.model, progress.range, progress.step), c.result);
        // A failed check also drops the current device, so later requests cannot go to the target
        // that was refused.
        EXPECT_EQ(port->HasNoCurrentDevice(), c.result == 0);
    }
}

// A disk that calls itself a sampler is still a disk: SMDI goes only to a processor device (type 03h).
TEST_F(IdentifyTest, OnlyAProcessorDeviceIsASampler) {
    driver->Add(0, 5, "Sampler A3000   ", 0x03);
    driver->Add(0, 1, "Sampler A4000   ", 0x00); // found last: the head of m_addresses
    Scan();
    port->m_target = 1;
    EXPECT_EQ(port->VerifyDevice("Sampler A4000", "YAMAHA", 2, progress.range, progress.step), 0);
    EXPECT_TRUE(port->HasNoCurrentDevice());

    uint32_t address = 0;
    // The disk at the head matches the second product by name, but the search must pass over it
    // and go on to target 5.
    EXPECT_EQ(Find(false, address), 1);
    EXPECT_EQ(address, MakeScsiAddress(0, 0, 5, 0));
    EXPECT_EQ(Find(true, address), 1);
    EXPECT_EQ(port->m_target, 5);
    EXPECT_NE(ReadFile(port->m_strListingPath)
                  .find("Ha:0 Ta:1 Lu:0  DeviceName=Sampler A4000    "
                        "Manufacturer="),
              std::string::npos); // still listed

    driver = std::make_shared<FakeScsiDriver>();
    driver->Add(0, 1, "Sampler A3000   ", 0x00);
    Scan();
    EXPECT_EQ(Find(false, address), 0);
    EXPECT_TRUE(port->HasNoCurrentDevice());
}

TEST_F(IdentifyTest, VerifyDrivesTheProgressBar) {
    driver->Add(0, 5, "Sampler A3000");
    Scan();
    port->m_target = 5;
    EXPECT_EQ(port->VerifyDevice("Sampler A3000", "YAMAHA", 1, progress.range, progress.step), 1);
    // The range is set once, and the steps then fill it exactly.
    EXPECT_EQ(progress.ranges, (std::vector<int>{14}));
    EXPECT_EQ(progress.steps, 14);
    EXPECT_EQ(port->m_target, 5);
}

// The scan puts each new device at the head of the list, so the order is A5000, disk, A3000.
// Without the listing the first match from the head wins, giving 3; with it the match nearest the
// tail wins, giving 1.
TEST_F(IdentifyTest, TwoSamplersHeadWinsWithoutListingFirstFoundWithListing) {
    driver->Add(0, 2, "Sampler A3000");
    driver->Add(0, 3, "DISK");
    driver->Add(1, 6, "Sampler A5000");
    Scan();
    uint32_t address = 0;
    EXPECT_EQ(Find(false, address), 3);
    EXPECT_EQ(address, MakeScsiAddress(1, 0, 6, 0));
    EXPECT_EQ(port->m_haId, 1);
    EXPECT_EQ(port->m_target, 6);
    // Checked before the second search, because ranges keeps growing from one call to the next.
    EXPECT_EQ(progress.ranges, (std::vector<int>{81}));

    EXPECT_EQ(Find(true, address), 1);
    EXPECT_EQ(address, MakeScsiAddress(0, 0, 2, 0));
    EXPECT_EQ(port->m_haId, 0);
    EXPECT_EQ(port->m_target, 2);
    EXPECT_TRUE(port->m_strListingError.empty());
}

TEST_F(IdentifyTest, ListingHasOneLinePerDeviceNewestFirst) {
    driver->Add(0, 0, "DISK            ", 0x00).vendor = "IBM     ";
    driver->Add(0, 5, "Sampler A3000   ", 0x03);
    Scan();
    uint32_t address = 0;
    EXPECT_EQ(Find(true, address), 1);
    EXPECT_EQ(ReadFile(port->m_strListingPath),
              "Ha:0 Ta:5 Lu:0  DeviceName=Sampler A3000    Manufacturer=YAMAHA   Typ=3\n"
              "Ha:0 Ta:0 Lu:0  DeviceName=DISK             Manufacturer=IBM      Typ=0\n");
}

TEST_F(IdentifyTest, ListingKeepsControlCharactersOut) {
    // ESC and the line feed each become one question mark, so the columns keep their width and a
    // device name cannot start a line of its own or send a terminal sequence.
    driver->Add(0, 1, "Sampler\x1b[2J\n  ", 0x03);
    Scan();
    uint32_t address = 0;
    EXPECT_EQ(Find(true, address), 0);
    EXPECT_EQ(ReadFile(port->m_strListingPath),
              "Ha:0 Ta:1 Lu:0  DeviceName=Sampler?[2J?     Manufacturer=YAMAHA   Typ=3\n");
}

TEST_F(IdentifyTest, NothingFoundLeavesNoCurrentDevice) {
    driver->Add(0, 0, "DISK");
    driver->Add(0, 1, "CD-ROM");
    Scan();
    for (bool listing : {false, true}) {
        SCOPED_TRACE(listing);
        // The first pass leaves the port without a device; going back to adapter 0 makes the
        // second pass prove that its own search clears it.
        port->m_haId = 0;
        uint32_t address = 0;
        EXPECT_EQ(Find(listing, address), 0);
        EXPECT_EQ(address, kScsiNoDeviceAddress);
        EXPECT_TRUE(port->HasNoCurrentDevice());
        // No command is set because the adapter is looked up first: the adapter number left by the
        // search is enough to refuse the block.
        ScsiRequestBlock srb;
        srb.SRB_HaId = port->m_haId;
        srb.SRB_Target = port->m_target;
        port->ExecuteRequest(srb);
        EXPECT_EQ(srb.SRB_Status, SS_INVALID_HA);
    }
}

TEST_F(IdentifyTest, UnwritableListingDoesNotStopTheSearch) {
    driver->Add(0, 5, "Sampler A3000");
    Scan();
    // The directory does not exist, so the listing cannot be opened. The search goes on, and the
    // reason is kept in m_strListingError.
    port->m_strListingPath = dir.File("missing/DeviceNames.txt");
    uint32_t address = 0;
    EXPECT_EQ(Find(true, address), 1);
    EXPECT_NE(port->m_strListingError.find("missing/DeviceNames.txt"), std::string::npos);
}

TEST(ProgressCallbackTest, UnsetCallbackSaysSo) {
    CProgressCallback unset;
    testing::internal::CaptureStdout();
    unset(3);
    // Reading the captured text also ends the capture, so this call has to follow CaptureStdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR : the callback function has not been defined !!!!");
    int got = 0;
    CProgressCallback set([&](int v) { got = v; });
    set(7);
    EXPECT_EQ(got, 7);
}

} // namespace
