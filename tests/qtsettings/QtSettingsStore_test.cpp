/*
 * Checks that values written through the settings store reach an ini file at the expected place,
 * that another store object reads them back, and that values of a foreign shape give the caller's
 * default. The first test steers the store to a temporary config folder and goes through write,
 * sync and re-read. The second skips the writing side: it puts an ini file together by hand and
 * opens it by path.
 */
#include "qtsettings/QtSettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TempDir.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(QtSettingsStoreTest, WritesTheIniFileThatTheDesktopProgramReads) {
    kestrova::test::TempDir dir;
    // QSettings takes the user's config folder from XDG_CONFIG_HOME the first time it is asked.
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    std::string file;
    {
        // The inner scope ends this store before the file is read and the second store is made, so
        // nothing below is answered by the object that did the writing.
        QtSettingsStore store;
        store.WriteProfileInt("Settings", "HaId", 2);
        store.WriteProfileString("Settings", "TimeStamp",
                                 "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
        EXPECT_TRUE(store.Sync());
        file = store.FileName();
    }
    EXPECT_EQ(file, dir.Path() + "/Kestrova/Kestrova - SMDI over Scsi Pass-Through Interface (SPTI).ini");
    std::string text = ReadAll(file);
    EXPECT_NE(text.find("[Settings]"), std::string::npos);
    EXPECT_NE(text.find("HaId=2"), std::string::npos);

    QtSettingsStore again;
    EXPECT_EQ(again.GetProfileInt("Settings", "HaId", 0), 2);
    EXPECT_EQ(again.GetProfileString("Settings", "TimeStamp", "\nNone"),
              "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
    EXPECT_EQ(again.GetProfileString("Settings", "Absent", "\nNone"), "\nNone");
}

TEST(QtSettingsStoreTest, HandEditedValuesThatAreNotOursGiveTheDefaults) {
    kestrova::test::TempDir dir;
    std::string path = dir.File("hostile.ini");
    {
        std::ofstream out(path);
        // A word, a comma-separated list and a serialized variant stand where a number is asked
        // for, and each must give the default 0. LastModel is a plain number, and its 3 differs
        // from the default -1, which proves that the file was really parsed.
        out << "[Settings]\nHaId=two\nTarged=1, 2, "
               "3\nLun=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18)\nLastModel=3\n";
    }
    QtSettingsStore store(path);
    EXPECT_EQ(store.GetProfileInt("Settings", "HaId", 0), 0);
    EXPECT_EQ(store.GetProfileInt("Settings", "Targed", 0), 0);
    EXPECT_EQ(store.GetProfileInt("Settings", "Lun", 0), 0);
    EXPECT_EQ(store.GetProfileInt("Settings", "LastModel", -1), 3);
}

} // namespace
