#include "detect/CSamplerSearch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "InquiryBus.h"
#include "RecordingPreferencesView.h"
#include "TempDir.h"
#include "settings/CMemorySettingsStore.h"

namespace {

// A fixed clock makes the stored time text exact. tm_mon counts from 0, so 11 appears as month 12,
// and the one-digit hour, minute and second show that the text is padded with zeros.
std::tm FixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 22;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// The order of the members matters: ports is built from bus and dir, and search from ports, store
// and view, so each comes after what it needs and is destroyed before it.
class SearchTest : public ::testing::Test {
  protected:
    std::shared_ptr<InquiryBus> bus = std::make_shared<InquiryBus>();
    kestrova::test::TempDir dir;
    TestPortHolder ports{bus, dir.File("DeviceNames.txt")};
    CMemorySettingsStore store;
    RecordingPreferencesView view;
    std::unique_ptr<CSamplerSearch> search;
    int sleeps = 0;

    // A new run of the program: a new page over the same settings.
    void StartPage() {
        // Assigned in place, so that checks after a restart see only what the new page has shown
        // and no text left from the page before.
        view = RecordingPreferencesView{};
        search = std::make_unique<CSamplerSearch>(ports, store, view);
        // Counts the pauses instead of waiting, which keeps the tests fast, and fails if a pause
        // other than 100 ms is asked for.
        search->m_sleep = [this](int ms) {
            EXPECT_EQ(ms, 100);
            ++sleeps;
        };
        search->m_localTime = FixedTime;
        // Comes last and reads the store, so whatever a test plants must be there before StartPage
        // is called.
        search->LoadRemembered();
    }
    // The marker for a missing key differs from an empty text, so a key that was never written can
    // be told from one stored as "".
    std::string Stored(const std::string& key) {
        auto it = store.m_values.find(std::string("Settings/") + key);
        return it == store.m_values.end() ? "<absent>" : it->second;
    }
    // Writes straight into the map and replaces an earlier value, so a test can set up any text,
    // malformed ones included.
    void Plant(const std::string& key, const std::string& value) {
        store.m_values["Settings/" + key] = value;
    }
};

TEST_F(SearchTest, FirstRunShowsNothingRememberedAndAFailedSearchIdentifiesNothing) {
    bus->Add(0, 0, 0, 0, "HARDDISK", 0x00);
    StartPage();
    EXPECT_TRUE(view.shownOnce);
    EXPECT_EQ(view.shown, SamplerShown::None);
    EXPECT_EQ(view.detection, "");
    EXPECT_FALSE(view.verifyFirst); // the button searches
    EXPECT_FALSE(search->m_verifyPending);

    SearchOutcome outcome = search->OnSearch(false);
    EXPECT_EQ(outcome.model, 0);
    EXPECT_TRUE(outcome.searched);
    EXPECT_EQ(view.shown, SamplerShown::NotVerified);
    EXPECT_EQ(view.icon, 1);
    EXPECT_TRUE(view.verifyFirst);
    EXPECT_FALSE(view.allowSwitch);
    EXPECT_TRUE(ports.GetScsiPort()->HasNoCurrentDevice());
    EXPECT_FALSE(search->IsSamplerIdentified(*ports.GetScsiPort()));
    EXPECT_EQ(Stored("TimeStamp"), "<absent>"); // a failed search keeps the settings as they were
    EXPECT_EQ(sleeps, 1);
}

TEST_F(SearchTest, A4000FoundByTheFullSearchIsStoredAndShown) {
    bus->Add(0, 0, 0, 0, "HARDDISK", 0x00);
    bus->Add(1, 0, 3, 0, "CD-ROM", 0x05);
    bus->Add(2, 0, 5, 0, "Sampler A4000");
    StartPage();
    SearchOutcome outcome = search->OnSearch(false);
    EXPECT_EQ(outcome.model, 2);
    EXPECT_FALSE(outcome.verified);
    EXPECT_EQ(Stored("HaId"), "2");
    EXPECT_EQ(Stored("Path"), "0");
    EXPECT_EQ(Stored("Targed"), "5");
    EXPECT_EQ(Stored("Lun"), "0");
    EXPECT_EQ(Stored("LastModel"), "2");
    EXPECT_EQ(Stored("Model"), "2");
    EXPECT_EQ(Stored("DeviceName"), "Yamaha A4000");
    EXPECT_EQ(Stored("TimeStamp"), "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
    EXPECT_EQ(view.detection, "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
    EXPECT_EQ(view.shown, SamplerShown::Detected);
    EXPECT_EQ(view.modelName, "Yamaha A4000");
    EXPECT_EQ(view.icon, 2);
    EXPECT_EQ(view.model, 2);
    EXPECT_TRUE(view.allowSwitch);
    CScsiPort& port = *ports.GetScsiPort();
    EXPECT_EQ(port.m_haId, 2);
    EXPECT_EQ(port.m_target, 5);
    EXPECT_EQ(port.m_lun, 0);
    EXPECT_TRUE(search->IsSamplerIdentified(port));
    EXPECT_EQ(bus->otherCommands, 0); // a search sends nothing but INQUIRY
}

TEST_F(SearchTest, NextStartVerifiesTheRememberedSamplerWithOneInquiry) {
    bus->Add(0, 0, 1, 0, "HARDDISK", 0x00);
    bus->Add(0, 0, 5, 0, "Sampler A3000");
    StartPage();
    ASSERT_EQ(search->OnSearch(false).model, 1);
    EXPECT_EQ(view.model, 1);

    StartPage();
    EXPECT_EQ(view.shown, SamplerShown::NotVerified);
    EXPECT_TRUE(view.verifyFirst);
    EXPECT_EQ(view.detection, "Yamaha A3000\nSCSI: 0:0:5:0 Time: 12-22-2026, 09:05:07");
    EXPECT_TRUE(search->m_verifyPending);
    EXPECT_FALSE(search->IsSamplerIdentified(*ports.GetScsiPort())); // a new run identifies nothing yet

    int before = bus->inquiries;
    int created = ports.created;
    SearchOutcome outcome = search->OnSearch(false);
    EXPECT_EQ(outcome.model, 1);
    EXPECT_TRUE(outcome.verified);
    EXPECT_FALSE(outcome.searched);
    EXPECT_EQ(bus->inquiries - before, 1);
    EXPECT_EQ(ports.created - created, 1);
    EXPECT_TRUE(view.allowSwitch);
    EXPECT_TRUE(search->IsSamplerIdentified(*ports.GetScsiPort()));
}

TEST_F(SearchTest, MovedSamplerIsFoundByTheFullSearchAndItsNewAddressStored) {
    Plant("TimeStamp", "Yamaha A5000\nSCSI: 0:0:5:0 Time: 01-02-2026, 10:00:00");
    Plant("LastModel", "3");
    Plant("Targed", "5");
    bus->Add(0, 0, 5, 0, "HARDDISK", 0x00);
    bus->Add(0, 0, 6, 0, "Sampler A5000");
    StartPage();
    // A successful verification creates one port, as the test above shows. Here the disk now
    // answers at target 5, so the fallback to the full search adds a second.
    int created = ports.created;
    SearchOutcome outcome = search->OnSearch(false);
    EXPECT_EQ(outcome.model, 3);
    EXPECT_FALSE(outcome.verified);
    EXPECT_TRUE(outcome.searched);
    EXPECT_EQ(ports.created - created, 2); // the buses are scanned a second time
    EXPECT_EQ(Stored("Targed"), "6");
    EXPECT_EQ(ports.GetScsiPort()->m_target, 6);
    EXPECT_FALSE(search->m_verifyPending);
    EXPECT_TRUE(search->IsSamplerIdentified(*ports.GetScsiPort()));
}

TEST_F(SearchTest, LastModelSevenLooksForNoSamplerAndNeverTrustsADeviceThatAnswersSo) {
    Plant("TimeStamp", "x");
    Plant("LastModel", "7");
    bus->Add(0, 0, 0, 0, "No Sampler"); // answers to exactly what verification of model 7 looks for
    bus->Add(0, 0, 4, 0, "Sampler A3000");
    StartPage();
    SearchOutcome outcome = search->OnSearch(false);
    // The device at target 0 gives the expected answer and must still not count as verified. The
    // search goes on to the A3000 at target 4, and its model number 1 replaces the 7 in the
    // settings.
    EXPECT_FALSE(outcome.verified);
    EXPECT_TRUE(outcome.searched);
    EXPECT_EQ(outcome.model, 1);
    EXPECT_EQ(Stored("Targed"), "4");
    EXPECT_EQ(Stored("LastModel"), "1");
}

TEST_F(SearchTest, CtrlSkipsVerificationAndWritesTheListing) {
    Plant("TimeStamp", "x");
    Plant("LastModel", "1");
    bus->Add(0, 0, 0, 0, "Sampler A3000");
    bus->Add(0, 0, 2, 0, "HARDDISK", 0x00);
    StartPage();
    // The argument true stands for Ctrl being held. The listing must name the disk as well as the
    // sampler, so it covers devices that are not samplers and does not end with the match at
    // target 0.
    SearchOutcome outcome = search->OnSearch(true);
    EXPECT_FALSE(outcome.verified);
    EXPECT_TRUE(outcome.listed);
    EXPECT_EQ(outcome.model, 1);
    std::ifstream listing(dir.File("DeviceNames.txt"));
    std::stringstream text;
    text << listing.rdbuf();
    EXPECT_NE(text.str().find("HARDDISK"), std::string::npos);
    EXPECT_NE(text.str().find("Sampler A3000"), std::string::npos);
}

TEST_F(SearchTest, FailedSearchAfterADetectionLeavesNothingIdentified) {
    bus->Add(0, 0, 5, 0, "Sampler A3000");
    StartPage();
    ASSERT_EQ(search->OnSearch(false).model, 1);
    bus->devices.clear();
    bus->Add(0, 0, 5, 0, "HARDDISK", 0x00); // a disk now where the sampler was
    SearchOutcome outcome = search->OnSearch(false);
    EXPECT_EQ(outcome.model, 0);
    EXPECT_EQ(view.shown, SamplerShown::NotVerified);
    EXPECT_TRUE(ports.GetScsiPort()->HasNoCurrentDevice());
    EXPECT_FALSE(search->IsSamplerIdentified(*ports.GetScsiPort()));
    EXPECT_EQ(Stored("Targed"), "5"); // the previous detection stays remembered
}

TEST_F(SearchTest, IdentificationBelongsToOnePortAndOneAddress) {
    bus->Add(0, 0, 5, 0, "Sampler A3000");
    bus->Add(0, 0, 1, 0, "HARDDISK", 0x00);
    StartPage();
    ASSERT_EQ(search->OnSearch(false).model, 1);
    CScsiPort& port = *ports.GetScsiPort();
    // Only the address changes, the port object stays the same. Putting target 5 back restores the
    // identification without a new INQUIRY being asked for, so it is a comparison with the
    // remembered address; after ForgetIdentification even the right address no longer matches.
    port.m_target = 1; // pointed elsewhere after the search
    EXPECT_FALSE(search->IsSamplerIdentified(port));
    port.m_target = 5;
    EXPECT_TRUE(search->IsSamplerIdentified(port));
    search->ForgetIdentification();
    EXPECT_FALSE(search->IsSamplerIdentified(port));
}

TEST_F(SearchTest, VerifyAddressChecksEveryModelAtTheGivenAddressOnly) {
    bus->Add(0, 0, 2, 0, "HARDDISK", 0x00);
    bus->Add(0, 0, 5, 0, "Sampler A5000");
    StartPage();
    CScsiPort* port = ports.CreateScsiPort();
    // The result is the model number, or 0 when no model matches. Nothing is planted, so the A5000
    // is recognised without a remembered model, and a match is stored just as after a search.
    EXPECT_EQ(search->VerifyAddress(*port, 0, 0, 2, 0), 0);
    EXPECT_TRUE(port->HasNoCurrentDevice());
    EXPECT_FALSE(search->IsSamplerIdentified(*port));
    EXPECT_EQ(search->VerifyAddress(*port, 0, 0, 5, 0), 3);
    EXPECT_TRUE(search->IsSamplerIdentified(*port));
    EXPECT_EQ(Stored("Targed"), "5");
}

// Settings are read as hostile input: what was not written by us behaves as on first run for that key.
struct HostileCase {
    const char* key;
    const char* value;
    bool verifies; // the remembered sampler at 0:0:5:0 is verified with a single INQUIRY
};

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base besides the one SearchTest already has.
class HostileSettingsTest : public SearchTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileSettingsTest, BehavesAsFirstRunForThatKey) {
    // A valid memory of an A3000 at 0:0:5:0, then one key spoiled.
    Plant("TimeStamp", "Yamaha A3000\nSCSI: 0:0:5:0 Time: 01-02-2026, 10:00:00");
    Plant("LastModel", "1");
    Plant("HaId", "0");
    Plant("Targed", "5");
    Plant("Lun", "0");
    // Overwrites one of the valid values above, so each case differs from a good memory in a
    // single key. Whatever is spoiled, the sampler must be found at target 5; only the way there,
    // verified or searched, changes.
    Plant(GetParam().key, GetParam().value);
    bus->Add(0, 0, 0, 0, "HARDDISK", 0x00);
    bus->Add(0, 0, 5, 0, "Sampler A3000");
    StartPage();
    SearchOutcome outcome = search->OnSearch(false);
    EXPECT_EQ(outcome.model, 1);
    EXPECT_EQ(outcome.verified, GetParam().verifies);
    EXPECT_EQ(ports.GetScsiPort()->m_target, 5);
    EXPECT_EQ(Stored("Targed"), "5");
}

// 261 is chosen because cutting it to one byte gives 261 - 256 = 5, the sampler's real target, and
// verification would then succeed by accident. "5abc" does the same for a parser that stops at the
// first non-digit. The last two cases must still lead to lun 0 and adapter 0, so verification
// succeeds.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileSettingsTest,
    ::testing::Values(HostileCase{"LastModel", "garbage", false}, HostileCase{"LastModel", "1.5", false},
                      HostileCase{"LastModel", "", false}, HostileCase{"LastModel", "-3", false},
                      HostileCase{"LastModel", "99999999999999999999", false},
                      HostileCase{"Targed", "261", false}, // out of one byte: 0, where the disk answers
                      HostileCase{"Targed", "5abc", false}, HostileCase{"Targed", "-5", false},
                      HostileCase{"HaId", "1", false}, // no adapter 1: verification fails, search finds it
                      HostileCase{"Lun", "+0", true}, HostileCase{"HaId", " 0", true}));

TEST_F(SearchTest, OverlongOrGarbageTimeStampStartsAsNothingRemembered) {
    Plant("TimeStamp", std::string(100000, 'x'));
    StartPage();
    EXPECT_EQ(view.shown, SamplerShown::None);
    EXPECT_EQ(view.detection, "");
    EXPECT_FALSE(search->m_verifyPending);
}

TEST(SettingsStoreTest, IntegersAreWholeDecimalTextsThatFit) {
    CMemorySettingsStore store;
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"12", 12},  {"-1", -1},         {"+7", 7},
                 {"", 42},    {"0x10", 42},       {"1e3", 42},
                 {"12 ", 42}, {"2147483648", 42}, {"-2147483648", INT32_MIN},
                 {"+", 42},   {"+-1", 42}};
    // The default 42 is not among the valid numbers, so getting it back means that the text was
    // refused. 2147483648 is one above the largest 32-bit value and is refused, while -2147483648
    // just fits.
    for (const auto& c : cases) {
        store.WriteValue("Settings", "K", c.text);
        EXPECT_EQ(store.GetProfileInt("Settings", "K", 42), c.expected) << c.text;
    }
    EXPECT_EQ(store.GetProfileInt("Settings", "Absent", 42), 42);
    store.WriteProfileInt("Settings", "K", -5);
    // The default is now 0, so -5 can only come from the value just written.
    EXPECT_EQ(store.GetProfileInt("Settings", "K", 0), -5);
}

} // namespace
