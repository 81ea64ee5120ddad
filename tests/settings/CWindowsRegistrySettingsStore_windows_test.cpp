/*
 * Tests the registry store against the real registry of the current user. What the store writes is
 * read back raw with RawString, and values of foreign kinds are planted with PutRaw and read
 * through the store, so a mistake made alike in its reading and writing would still show.
 */
#include <windows.h>
// The store's profile helpers carry the names of these old Win32 calls; the test means the helpers.
#undef GetProfileInt
#undef GetProfileString
#undef WriteProfileString

#include <gtest/gtest.h>

#include <string>

#include "settings/CWindowsRegistrySettingsStore.h"

namespace {

// A key of the test's own below the program's, removed with everything in it.
class RegistryStoreTest : public ::testing::Test {
  protected:
    // The process number keeps test runs at the same time apart; tests within one process use the
    // same key in turn, after TearDown has emptied it.
    const std::string key =
        std::string(kRegistrySettingsKey) + " test " + std::to_string(GetCurrentProcessId());
    // Each char is widened by itself, without decoding UTF-8, so this holds only for a key in
    // ASCII.
    const std::wstring wideKey = std::wstring(key.begin(), key.end());

    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, wideKey.c_str()); }

    // What another program sees: the raw value under HKEY_CURRENT_USER\key\Settings.
    std::wstring RawString(const wchar_t* name, DWORD& type) {
        wchar_t data[512] = {};
        // The last element is left out of the size and stays zero, so the text is terminated even
        // when the value fills the rest.
        DWORD size = sizeof data - sizeof(wchar_t);
        type = 0;
        const std::wstring settings = wideKey + L"\\Settings";
        // Any type is accepted and reported in type; every failure, a value too long for the
        // buffer included, reads as "(absent)".
        if (RegGetValueW(HKEY_CURRENT_USER, settings.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data,
                         &size) != ERROR_SUCCESS)
            return L"(absent)";
        return data;
    }
    // The size counts bytes, not characters, and is stored as given, which lets a test plant a
    // string without its terminator.
    void PutRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        const std::wstring settings = wideKey + L"\\Settings";
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, settings.c_str(), name, type, data, size),
                  ERROR_SUCCESS);
    }
};

TEST_F(RegistryStoreTest, WritesStringValuesInTheSettingsKey) {
    {
        CWindowsRegistrySettingsStore store(key);
        store.WriteProfileInt("Settings", "HaId", 2);
        store.WriteProfileInt("Settings", "LastModel", -1);
        store.WriteProfileString("Settings", "DeviceName", "Yamaha A4000");
        store.WriteProfileString("Settings", "TimeStamp",
                                 "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
        store.WriteProfileString("Settings", "Note",
                                 "K\xC3\xA4stchen \xE2\x99\xAA"); // UTF-8 in, UTF-16 stored
        EXPECT_EQ(store.WriteError(), "");
        EXPECT_EQ(store.Location(), "HKEY_CURRENT_USER\\" + key);
    }
    DWORD type = 0;
    EXPECT_EQ(RawString(L"HaId", type), L"2");
    // Numbers are stored as text too, so 2 is the string "2" and not a REG_DWORD.
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(RawString(L"LastModel", type), L"-1");
    EXPECT_EQ(RawString(L"TimeStamp", type), L"Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
    EXPECT_EQ(RawString(L"Note", type), L"K\u00e4stchen \u266a");

    CWindowsRegistrySettingsStore again(key);
    EXPECT_EQ(again.GetProfileInt("Settings", "HaId", 0), 2);
    EXPECT_EQ(again.GetProfileString("Settings", "TimeStamp", "\nNone"),
              "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
    EXPECT_EQ(again.GetProfileString("Settings", "Note", ""), "K\xC3\xA4stchen \xE2\x99\xAA");
    EXPECT_EQ(again.GetProfileString("Settings", "Absent", "\nNone"), "\nNone");
    // No such section was written, so the default 7 comes back although HaId exists in Settings.
    EXPECT_EQ(again.GetProfileInt("Other section", "HaId", 7), 7);
}

TEST_F(RegistryStoreTest, ValuesOfOtherKindsReadAsNumbersOrNotAtAll) {
    const DWORD dword = 3;
    PutRaw(L"Targed", REG_DWORD, &dword, sizeof dword);
    const BYTE binary[] = {1, 2, 3};
    PutRaw(L"Lun", REG_BINARY, binary, sizeof binary);
    const wchar_t unterminated[] = {L'4', L'2'}; // no terminating zero stored
    // Four bytes for two characters: the store must end the text itself to arrive at 42.
    PutRaw(L"HaId", REG_SZ, unterminated, sizeof unterminated);
    const std::wstring big(40000, L'x');
    PutRaw(L"DeviceName", REG_SZ, big.c_str(), DWORD((big.size() + 1) * sizeof(wchar_t)));

    CWindowsRegistrySettingsStore store(key);
    EXPECT_EQ(store.GetProfileInt("Settings", "Targed", 0), 3);
    // The default 9 is none of the stored bytes, so it cannot be mistaken for a part of them.
    EXPECT_EQ(store.GetProfileInt("Settings", "Lun", 9), 9);
    EXPECT_EQ(store.GetProfileInt("Settings", "HaId", 0), 42);
    // The value is there and of the right type, but its 80002 bytes are more than the store takes,
    // so it counts as absent.
    EXPECT_EQ(store.GetProfileString("Settings", "DeviceName", "No Sampler"), "No Sampler");
}

} // namespace
