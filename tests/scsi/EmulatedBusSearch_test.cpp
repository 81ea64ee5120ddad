#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SupportedSamplers.h"
#include "TempDir.h"
#include "emulator/CEmulatedBus.h"
#include "scsi/CScsiPort.h"

namespace {

class EmulatedSearchTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir dir;
    std::unique_ptr<CScsiPort> port;
    CProgressCallback range{[](int) {}};
    CProgressCallback step{[](int) {}};

    void Build(const std::string& description) {
        std::string error;
        auto bus = CEmulatedBus::Create(description, error);
        ASSERT_TRUE(bus) << error;
        port = std::make_unique<CScsiPort>(bus);
        port->Rescan(0);
        port->m_strListingPath = dir.File("DeviceNames.txt");
    }
    uint8_t Find(bool listing, uint32_t& address) {
        return port->FindSampler(kProducts, kVendors, 3, address, range, step, listing);
    }
};

TEST_F(EmulatedSearchTest, TwoSamplersHeadWinsWithoutListingFirstFoundWithListing) {
    Build("0:2=A3000,0:3=disk,1:6=A5000");
    uint32_t address = 0;
    // Both samplers match, but the one described last, on adapter 1, wins here.
    EXPECT_EQ(Find(false, address), 3);
    EXPECT_EQ(address, MakeScsiAddress(1, 0, 6, 0));
    EXPECT_EQ(Find(true, address), 1);
    EXPECT_EQ(address, MakeScsiAddress(0, 0, 2, 0));
    EXPECT_EQ(port->m_haId, 0);
    EXPECT_EQ(port->m_target, 2);
}

TEST_F(EmulatedSearchTest, ListingOfADiskAndAnA3000) {
    Build("0:0=disk,0:5=A3000");
    uint32_t address = 0;
    EXPECT_EQ(Find(true, address), 1);
    std::ifstream in(port->m_strListingPath);
    std::string first;
    std::string second;
    std::string third;
    ASSERT_TRUE(std::getline(in, first));
    ASSERT_TRUE(std::getline(in, second));
    EXPECT_FALSE(std::getline(in, third));
    // The sampler comes first although the disk has the lower target and was described first.
    EXPECT_EQ(first.rfind("Ha:0 Ta:5 Lu:0  DeviceName=Sampler A3000", 0), 0u) << first;
    EXPECT_NE(first.find(" Typ=3"), std::string::npos) << first;
    EXPECT_EQ(second.rfind("Ha:0 Ta:0 Lu:0  DeviceName=", 0), 0u) << second;
    EXPECT_NE(second.find(" Typ=0"), std::string::npos) << second;
}

TEST_F(EmulatedSearchTest, OnlyADiskLeavesNoCurrentDevice) {
    Build("0:0=disk");
    uint32_t address = 0;
    EXPECT_EQ(Find(false, address), 0);
    EXPECT_TRUE(port->HasNoCurrentDevice());
    ScsiRequestBlock srb;
    // The block copies the port's selection after the failed search, so the command must be
    // refused and not reach the disk.
    srb.SRB_HaId = port->m_haId;
    srb.SRB_Target = port->m_target;
    srb.SRB_Lun = port->m_lun;
    port->ExecuteRequest(srb);
    EXPECT_EQ(srb.SRB_Status, SS_INVALID_HA);
}

} // namespace
