#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "FakeSysfs.h"
#include "scsi/SetupCheck.h"

namespace {

using kestrova::test::FakeSysfs;

// A user "ada" who is not root; the group of every node the test creates is called "audio".
SetupIdentity Ada(bool inAudio, bool listedInAudio = false) {
    SetupIdentity identity;
    identity.uid = 1000;
    identity.userName = "ada";
    identity.groups = {1000};
    if (inAudio) identity.groups.push_back(unsigned(getegid()));
    if (listedInAudio) identity.memberOf.push_back("audio");
    identity.groupName = [](unsigned gid) { return gid == unsigned(getegid()) ? "audio" : "other"; };
    // The kernel's decision for a user who is not the owner of the test's nodes: the group bits for a
    // member, else the bits for others.
    identity.mayReadWrite = [groups = identity.groups](const std::string& node) {
        struct stat st {};
        if (stat(node.c_str(), &st) != 0) return false;
        const bool member = std::find(groups.begin(), groups.end(), unsigned(st.st_gid)) != groups.end();
        return member ? (st.st_mode & 0060) == 0060 : (st.st_mode & 0006) == 0006;
    };
    return identity;
}

std::string Texts(const SetupReport& report, const std::string& check) {
    std::string all;
    for (const auto& f : report.findings)
        if (f.check == check) all += f.text + "\n";
    return all;
}

bool HasProblem(const SetupReport& report, const std::string& check) {
    for (const auto& f : report.findings)
        if (f.check == check && f.level == SetupFindingLevel::Problem) return true;
    return false;
}

// Without an adapter the sg driver is not loaded for a good reason (udev loads it with the first SCSI
// device): the adapter is the problem, named first. With an adapter, a missing sg is to be loaded, and
// Debian needs no modules-load entry for it.
TEST(LinuxSetupCheckTest, TheAdapterIsCheckedBeforeTheDriver) {
    {
        FakeSysfs tree;
        SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), Ada(true));
        EXPECT_FALSE(report.sgLoaded);
        EXPECT_TRUE(report.adapters.empty());
        EXPECT_FALSE(report.samplerReady);
        ASSERT_GE(report.findings.size(), 2u);
        EXPECT_EQ(report.findings[0].check, "adapters");
        EXPECT_EQ(report.findings[0].level, SetupFindingLevel::Problem);
        EXPECT_NE(report.findings[0].text.find("USB-SCSI adapter"), std::string::npos);
        EXPECT_FALSE(HasProblem(report, "driver"));
        EXPECT_EQ(Texts(report, "driver").find("modprobe"), std::string::npos);
    }
    {
        FakeSysfs tree;
        tree.AddHost(2, "aic7xxx");
        SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), Ada(true));
        EXPECT_EQ(report.findings[0].check, "adapters");
        EXPECT_TRUE(HasProblem(report, "driver"));
        EXPECT_NE(Texts(report, "driver").find("sudo modprobe sg"), std::string::npos);
        EXPECT_EQ(Texts(report, "driver").find("modules-load"), std::string::npos);
    }
}

// The process's own answer comes from the kernel (faccessat with the effective ids), so that ACLs given
// through the seat count, and a mode that looks open does not.
TEST(LinuxSetupCheckTest, ThisProcessAsksTheKernel) {
    FakeSysfs tree;
    const std::string node = tree.Dev() + "/sg9";
    std::ofstream(node).put('x');
    const SetupIdentity self = SetupIdentity::OfThisProcess();
    ASSERT_TRUE(self.mayReadWrite);
    ASSERT_EQ(::chmod(node.c_str(), 0600), 0);
    EXPECT_TRUE(self.mayReadWrite(node));
    ASSERT_EQ(::chmod(node.c_str(), 0066), 0); // open to group and others, not to the owner
    EXPECT_EQ(self.mayReadWrite(node), geteuid() == 0);
    EXPECT_FALSE(self.mayReadWrite(tree.Dev() + "/missing"));
}

TEST(LinuxSetupCheckTest, ReadySamplerWithItsAdapterDriverAndAddress) {
    FakeSysfs tree;
    tree.LoadSg(false);
    tree.AddHost(0, "ahci");
    tree.AddHost(3, "sym53c8xx");
    tree.AddDevice(0, 0, 0, 0, 0, "ATA", "SAMSUNG SSD", 0);
    tree.AddDevice(3, 0, 5, 0, 3, "YAMAHA", "Sampler A4000", 1);
    SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), Ada(true));
    EXPECT_TRUE(report.sgLoaded);
    EXPECT_EQ(report.sgHow, "built in");
    ASSERT_EQ(report.adapters.size(), 2u);
    EXPECT_EQ(report.adapters[1].host, 3);
    EXPECT_EQ(report.adapters[1].driver, "sym53c8xx");
    EXPECT_FALSE(report.adapters[1].usb);
    ASSERT_EQ(report.adapters[1].devices.size(), 1u);
    const SetupDevice& sampler = report.adapters[1].devices[0];
    EXPECT_EQ(sampler.Address(), "3:0:5:0"); // the kernel's host number, not the index 1
    EXPECT_EQ(sampler.node, tree.Dev() + "/sg1");
    EXPECT_TRUE(sampler.isSampler);
    EXPECT_FALSE(report.adapters[0].devices[0].isSampler);
    EXPECT_TRUE(report.samplerReady);
    EXPECT_NE(Texts(report, "sampler").find("Sampler A4000 at 3:0:5:0"), std::string::npos);
    for (const auto& f : report.findings)
        EXPECT_NE(f.level, SetupFindingLevel::Problem) << f.text;
}

// What the permission line tells, by what the node and the user's groups allow.
TEST(LinuxSetupCheckTest, PermissionLineNamesTheWayIn) {
    struct Case {
        const char* name;
        unsigned mode;
        bool inAudio;
        bool listedInAudio;
        bool ready;
        const char* advice;
    } cases[] = {
        {"member", 0660, true, false, true, ": you may open it"},
        {"not a member", 0660, false, false, false, "sudo usermod -aG audio ada, then log out and in again"},
        {"added, old login", 0660, false, true, false, "log out and in again"},
        {"no group access", 0600, true, false, false, UdevRulePath()},
        {"no group access, the reload", 0600, true, false, false,
         "then: sudo udevadm control --reload && sudo udevadm trigger"},
        {"open to all", 0666, false, false, true, ": you may open it"},
    };
    for (const auto& c : cases) {
        FakeSysfs tree;
        tree.LoadSg();
        tree.AddHost(0, "aic7xxx");
        tree.AddDevice(0, 0, 5, 0, 3, "YAMAHA", "Sampler A3000", 2, c.mode);
        SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), Ada(c.inAudio, c.listedInAudio));
        EXPECT_EQ(report.sgHow, "module") << c.name;
        EXPECT_TRUE(report.samplerFound) << c.name;
        EXPECT_EQ(report.samplerReady, c.ready) << c.name;
        const std::string permission = Texts(report, "permission");
        EXPECT_NE(permission.find(c.advice), std::string::npos) << c.name << ": " << permission;
        if (!c.ready) {
            EXPECT_NE(permission.find("(group audio)"), std::string::npos) << c.name;
        }
    }
}

// A disk's node is not Kestrova's: no advice for it, and never the group disk (root's equal for every
// disk) for the sampler either; the rule gives access, installed or, when it is, triggered.
TEST(LinuxSetupCheckTest, OnlySamplersAreCheckedAndTheDiskGroupIsNeverAdvised) {
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "rule installed" : "no rule");
        FakeSysfs tree;
        tree.LoadSg();
        tree.AddHost(0, "aic7xxx");
        tree.AddDevice(0, 0, 0, 0, 0, "ATA", "Disk", 0, 0660);
        tree.AddDevice(0, 0, 5, 0, 3, "YAMAHA", "Sampler A3000", 1, 0660);
        SetupIdentity ada = Ada(false);
        ada.groupName = [](unsigned) { return std::string("disk"); };
        ada.udevRuleInstalled = installed;
        const SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), ada);
        EXPECT_FALSE(report.samplerReady);
        const std::string permission = Texts(report, "permission");
        EXPECT_EQ(permission.find("usermod"), std::string::npos) << permission;
        EXPECT_NE(permission.find("0:0:0:0: not a sampler"), std::string::npos) << permission;
        for (const auto& f : report.findings) {
            if (f.level == SetupFindingLevel::Problem) {
                EXPECT_EQ(f.text.find(tree.Dev() + "/sg0"), std::string::npos) << f.text;
            }
        }
        EXPECT_TRUE(report.adapters[0].devices[0].joinCommand.empty());
        const std::string& sampler = report.adapters[0].devices[1].joinCommand;
        if (installed) {
            EXPECT_NE(sampler.find("sudo udevadm trigger --subsystem-match=scsi_generic --action=change"),
                      std::string::npos)
                << sampler;
            EXPECT_EQ(sampler.find("install"), sampler.find("installed")) << sampler;
        } else {
            EXPECT_NE(sampler.find("install the udev rule"), std::string::npos) << sampler;
        }
    }
}

TEST(LinuxSetupCheckTest, NoSamplerGivesTheRescanOfEachAdapterAndTheReminders) {
    FakeSysfs tree;
    tree.LoadSg();
    tree.AddHost(0, "ahci");
    tree.AddHost(7, "uas", true); // a USB adapter plugged in again: host numbers with a gap
    tree.AddDevice(0, 0, 0, 0, 0, "YAMAHA", "CDR", 0);   // a YAMAHA disk is no sampler
    tree.AddDevice(7, 0, 2, 0, 3, "ROLAND", "S-760", 1); // nor a processor of another vendor
    SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), Ada(true));
    EXPECT_FALSE(report.samplerFound);
    ASSERT_EQ(report.adapters.size(), 2u);
    EXPECT_TRUE(report.adapters[1].usb);
    EXPECT_EQ(report.adapters[1].devices[0].Address(), "7:0:2:0");
    const std::string sampler = Texts(report, "sampler");
    EXPECT_NE(sampler.find("sudo sh -c 'echo \"- - -\" > /sys/class/scsi_host/host7/scan'"),
              std::string::npos)
        << sampler;
    EXPECT_NE(sampler.find("/sys/class/scsi_host/host0/scan"), std::string::npos);
    EXPECT_NE(sampler.find("switched on"), std::string::npos);
    EXPECT_NE(sampler.find("SCSI ID is not used twice"), std::string::npos);
    EXPECT_NE(sampler.find("terminated"), std::string::npos);
    EXPECT_NE(Texts(report, "adapters").find("host7: driver uas (USB)"), std::string::npos);
}

TEST(LinuxSetupCheckTest, SamplerWithoutUsableNodeIsFoundButNotReady) {
    struct Case {
        const char* name;
        int sg;
        bool createNode;
        const char* advice;
    } cases[] = {
        {"no sg node", -1, false, "has no SCSI generic node"},
        {"node missing in /dev", 4, false, "is missing: udev did not create it"},
    };
    for (const auto& c : cases) {
        FakeSysfs tree;
        tree.LoadSg();
        tree.AddHost(1, "sym53c8xx");
        tree.AddDevice(1, 0, 5, 0, 3, "YAMAHA", "Sampler A5000", c.sg, 0660, c.createNode);
        SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), Ada(true));
        EXPECT_TRUE(report.samplerFound) << c.name;
        EXPECT_FALSE(report.samplerReady) << c.name;
        EXPECT_NE(Texts(report, "permission").find(c.advice), std::string::npos) << c.name;
    }
}

TEST(LinuxSetupCheckTest, HostileAttributesStayPrintableAndFifosDoNotBlock) {
    FakeSysfs tree;
    tree.LoadSg();
    tree.AddHost(0, "sym53c8xx");
    tree.AddDevice(0, 0, 5, 0, 3, "YAMAHA", "Sampler\x1b[2J", 1);
    // A FIFO where an attribute should be: a read would wait for a writer for ever.
    const std::string procName = tree.Sys() + "/class/scsi_host/host0/proc_name";
    ASSERT_EQ(::unlink(procName.c_str()), 0);
    ASSERT_EQ(::mkfifo(procName.c_str(), 0644), 0);
    SetupReport report = RunSetupCheck(tree.Sys(), tree.Dev(), Ada(true));
    ASSERT_EQ(report.adapters.size(), 1u);
    EXPECT_EQ(report.adapters[0].driver, "");
    EXPECT_EQ(report.adapters[0].devices[0].product, "Sampler?[2J");
}

} // namespace
