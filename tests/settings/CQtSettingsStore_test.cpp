/*
 * Tests the store built on QSettings with real files: the text it writes, the defaults it gives
 * for values of the wrong kind, and its report when the file cannot be used. The first test lets
 * the store find its file through the environment, the others hand it a path. Values go through
 * the profile calls, and Sync is the step at which the state of the file shows.
 */
#include "settings/qt/CQtSettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"

namespace {

// A file that cannot be opened gives an empty string, and the searches in its text then fail.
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
        CQtSettingsStore store;
        store.WriteProfileInt("Settings", "HaId", 2);
        store.WriteProfileString("Settings", "TimeStamp",
                                 "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 09:05:07");
        EXPECT_TRUE(store.Sync());
        // The name is kept outside the scope, because the file is examined after this store is
        // gone.
        file = store.FileName();
    }
    EXPECT_EQ(file, dir.Path() + "/Kestrova/Kestrova - SMDI over Scsi Pass-Through Interface (SPTI).ini");
    std::string text = ReadAll(file);
    // Only the parts that matter are looked for, so the order and layout of the rest are left to
    // QSettings.
    EXPECT_NE(text.find("[Settings]"), std::string::npos);
    EXPECT_NE(text.find("HaId=2"), std::string::npos);

    CQtSettingsStore again;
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
        // HaId is no number, Targed reads as a list and Lun as a typed value. LastModel is a plain
        // number: its 3 shows that the file was read, and that the defaults before it do not come
        // from a file that failed to open.
        out << "[Settings]\nHaId=two\nTarged=1, 2, "
               "3\nLun=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18)\nLastModel=3\n";
    }
    CQtSettingsStore store(path);
    EXPECT_EQ(store.GetProfileInt("Settings", "HaId", 0), 0);
    EXPECT_EQ(store.GetProfileInt("Settings", "Targed", 0), 0);
    EXPECT_EQ(store.GetProfileInt("Settings", "Lun", 0), 0);
    EXPECT_EQ(store.GetProfileInt("Settings", "LastModel", -1), 3);
}

// What stands where the file should be decides whether it can be read and written; nothing blocks, what
// stands there is left alone, and the values written still read back until the program ends.
TEST(QtSettingsStoreTest, AFileThatCannotBeUsedIsReportedAndNeverBlocks) {
    // make puts the obstacle at the path before the store is opened; reason is the part of the
    // error text that names it.
    struct Case {
        const char* label;
        std::function<void(const std::string& file)> make;
        const char* reason;
        bool needsNoRoot; // root writes read-only files anyway
    };
    const Case cases[] = {
        {"fifo", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         "not a regular file", false},
        {"folder", [](const std::string& file) { std::filesystem::create_directory(file); },
         "a folder is in its place", false},
        {"file for the folder",
         [](const std::string& file) {
             // Two steps up from folder/settings.ini is the temporary folder itself; a plain file
             // called "folder" takes the place where the folder would have to be.
             std::ofstream(std::filesystem::path(file).parent_path().parent_path() / "folder");
         },
         "is not a folder", false},
        {"read-only file",
         [](const std::string& file) {
             std::ofstream(file) << "[Settings]\nHaId=1\n";
             chmod(file.c_str(), 0400);
         },
         "read-only", true},
        {"read-only folder",
         [](const std::string& file) { chmod(std::filesystem::path(file).parent_path().c_str(), 0500); },
         "not writable", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsNoRoot && geteuid() == 0) continue;
        kestrova::test::TempDir dir;
        const std::string folder = dir.File("folder");
        const std::string file = folder + "/settings.ini";
        // In the one case left out, the name must stay free for the plain file that make creates.
        if (std::string(c.label) != "file for the folder") std::filesystem::create_directory(folder);
        c.make(file);
        std::string error;
        {
            CQtSettingsStore store(file);
            store.WriteProfileInt("Settings", "HaId", 3);
            // The 3 can only come from the store's memory: no save has succeeded, and the
            // read-only file still says 1.
            EXPECT_EQ(store.GetProfileInt("Settings", "HaId", 0), 3);
            EXPECT_FALSE(store.Sync(error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_NE(error.find(file), std::string::npos) << error;
        }
        // Without write permission on the folder, an ordinary user could not remove what lies in
        // it.
        chmod(folder.c_str(), 0700);
        if (std::string(c.label) == "fifo") {
            struct stat st {};
            // stat does not open the FIFO, so this check cannot block either.
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    }
}

} // namespace
