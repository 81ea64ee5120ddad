#include "settings/CIniSettingsStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "TempDir.h"

namespace {

using kestrova::test::TempDir;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream ends with the statement, so the text is flushed and the file closed before
// the caller opens a store on it.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The forms QSettings writes and reads for the values of a detection.
TEST(IniSettingsStoreTest, ValuesInTheFormQSettingsWrites) {
    // Each row is checked in both directions, so value and written must convert into each other
    // exactly.
    struct Case {
        std::string value;
        std::string written;
    } cases[] = {
        {"2", "2"},
        {"Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 19:00:00",
         "\"Yamaha A4000\\nSCSI: 2:0:5:0 Time: 12-22-2026, 19:00:00\""},
        {"\nNone", "\\nNone"},
        {" padded ", "\" padded \""},
        {"a=b;c", "\"a=b;c\""},
        {"back\\slash \"quoted\"", "back\\\\slash \\\"quoted\\\""},
        {"@home", "@@home"},
        {std::string("nul\0"
                     "1",
                     5),
         "nul\\0\\x31"},
        {"tab\there\x1f", "tab\\there\\x1f"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
    };
    // Quotes are put round a value with blanks at its ends or with a separator such as = ; or a
    // comma. In the NUL row the 1 becomes \x31: written as a plain digit, it would be read as part
    // of the \0 before it.
    for (const auto& c : cases) {
        std::string escaped = CIniSettingsStore::EscapeValue(c.value);
        EXPECT_EQ(escaped, c.written) << c.value;
        std::string back;
        ASSERT_TRUE(CIniSettingsStore::UnescapeValue(escaped, back)) << escaped;
        EXPECT_EQ(back, c.value) << escaped;
    }
}

TEST(IniSettingsStoreTest, HandEditedValuesThatAreNotTextsAreAbsent) {
    std::string value = "kept";
    for (const char* text : {"1, 2", "@Variant(\\0\\0\\0\\x7f)", "@ByteArray(x)", "@Invalid()"}) {
        // A refusal must leave the output argument alone: after four of them value still holds
        // "kept".
        EXPECT_FALSE(CIniSettingsStore::UnescapeValue(text, value)) << text;
    }
    EXPECT_EQ(value, "kept");
    // Without quotes, the blanks around the text and everything from the semicolon on are dropped,
    // which leaves "5".
    ASSERT_TRUE(CIniSettingsStore::UnescapeValue("  5  ; a comment", value));
    EXPECT_EQ(value, "5");
    // The hexadecimal escape runs up to the next backslash and gives U+263A, three bytes in UTF-8;
    // \101 is octal for 65, the letter A. The expected literal is split so that the A is not taken
    // for one more digit of \xBA.
    ASSERT_TRUE(CIniSettingsStore::UnescapeValue("\\x263a\\101", value));
    EXPECT_EQ(value, "\xE2\x98\xBA"
                     "A");
}

TEST(IniSettingsStoreTest, KeysAndGroupsAreEscapedAsQSettingsDoes) {
    EXPECT_EQ(CIniSettingsStore::EscapeKey("HaId"), "HaId");
    EXPECT_EQ(CIniSettingsStore::EscapeKey("a b/c"), "a%20b\\c");
    EXPECT_EQ(CIniSettingsStore::EscapeKey("\xE2\x98\xBA"), "%U263A");
    EXPECT_EQ(CIniSettingsStore::UnescapeKey("a%20b\\c"), "a b/c");
    // Percent signs without valid digits stay as they are: %zz is not hexadecimal and nothing
    // follows the last one.
    EXPECT_EQ(CIniSettingsStore::UnescapeKey("%U263A%zz%"), "\xE2\x98\xBA%zz%");
}

// A save changes single lines and leaves the rest in its order: HaId is replaced where it stands,
// TimeStamp goes behind the last key of [Settings] and before the blank line, and the new section
// goes to the end.
TEST(IniSettingsStoreTest, WritesBackKeepingWhatIsNotOurs) {
    TempDir dir;
    const std::string path = dir.File("sub/kestrova.ini");
    ::mkdir(dir.File("sub").c_str(), 0700);
    WriteAll(path, "; hand-written\n[Links]\nDonate=https://example.org\n\n[Settings]\nHaId=1\nOther=x\n\n"
                   "[%General]\nz=1\n");
    {
        CIniSettingsStore store(path);
        std::string value;
        ASSERT_TRUE(store.ReadValue("Settings", "HaId", value));
        EXPECT_EQ(value, "1");
        // QSettings keeps [General] for keys without a group and writes a real group of that name
        // as [%General]; callers still ask for it as General.
        ASSERT_TRUE(store.ReadValue("General", "z", value));
        store.WriteValue("Settings", "HaId", "3");
        store.WriteValue("Settings", "TimeStamp", "Yamaha A3000\nSCSI: 3:0:5:0");
        store.WriteValue("New", "Key", "v");
        EXPECT_TRUE(store.Sync()) << store.Error();
    }
    EXPECT_EQ(ReadAll(path),
              "; hand-written\n[Links]\nDonate=https://example.org\n\n[Settings]\nHaId=3\nOther=x\n"
              "TimeStamp=Yamaha A3000\\nSCSI: 3:0:5:0\n\n[%General]\nz=1\n\n[New]\nKey=v\n");
    // A second store on the same path shows that the line break survives the way through the file
    // as \n.
    CIniSettingsStore again(path);
    std::string stamp;
    ASSERT_TRUE(again.ReadValue("Settings", "TimeStamp", stamp));
    EXPECT_EQ(stamp, "Yamaha A3000\nSCSI: 3:0:5:0");
}

TEST(IniSettingsStoreTest, HostileFilesAreReadSafelyAndLeftAlone) {
    TempDir dir;
    // A FIFO would block a reader for ever; a folder is no file; neither is overwritten.
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.ini");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, folder}) {
        CIniSettingsStore store(path);
        std::string value;
        EXPECT_FALSE(store.ReadValue("Settings", "HaId", value));
        // The write itself reports nothing; that the path is unusable comes out at Sync, with the
        // reason in Error.
        store.WriteValue("Settings", "HaId", "1");
        EXPECT_FALSE(store.Sync()) << path;
        EXPECT_FALSE(store.Error().empty());
    }
    struct stat st {};
    // A save that renamed its temporary file over the path would have left a regular file here.
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Garbage: unterminated quotes, a header without its bracket, binary bytes, a key without '='. The
    // open quote runs to the end of the file, as QSettings reads it: the lines after it are HaId's.
    const std::string garbage = dir.File("garbage.ini");
    // The length keeps the text up to and including "Targed=". The header without its bracket
    // still opens Settings, which is why HaId is found below.
    WriteAll(garbage,
             std::string("[Settings\nHaId=\"2\nLun\n\x01\x02\xff=\xfe\\\n[Settings]\nTarged=\\x\n", 47));
    CIniSettingsStore store(garbage);
    std::string value;
    EXPECT_TRUE(store.ReadValue("Settings", "HaId", value));
    EXPECT_EQ(value.substr(0, 6), "2\nLun\n");
    EXPECT_NE(value.find("[Settings]\nTarged="), std::string::npos);
    EXPECT_FALSE(store.ReadValue("Settings", "Lun", value));
    EXPECT_FALSE(store.ReadValue("Settings", "Targed", value));
}

// A save killed between mkstemp and rename leaves "<file>.XXXXXX" beside the file: the next save removes
// those of this user that are older than a minute. A fresh one may be another program's save in progress,
// and names that are not mkstemp's (a folder, a word, a longer suffix) are someone else's.
TEST(IniSettingsStoreTest, TheNextSaveRemovesStaleTemporaryFiles) {
    TempDir dir;
    const std::string path = dir.File("kestrova.ini");
    WriteAll(path, "[Settings]\nHaId=1\n");
    const char* stale[] = {"kestrova.ini.a8ZkQ1", "kestrova.ini.B0b0b0"};
    // Each name fails in one point: "backup" has six letters and is made old but is a plain word,
    // the next suffix has seven characters, the third belongs to another file, and Fresh1 has the
    // right form but a current time.
    const char* kept[] = {"kestrova.ini.backup", "kestrova.ini.a8ZkQ12", "other.ini.a8ZkQ1",
                          "kestrova.ini.Fresh1"};
    for (const char* name : stale)
        WriteAll(dir.File(name), "[Settings]\nHa");
    for (const char* name : kept)
        WriteAll(dir.File(name), "");
    // D1rect has the form of a temporary name and is made old too, so it is being a folder that
    // must save it.
    ASSERT_EQ(::mkdir(dir.File("kestrova.ini.D1rect").c_str(), 0700), 0);
    // The two entries are the access and the modification time. Fresh1 is left out of the loop
    // below and so keeps the time of its creation.
    const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const char* name : {"kestrova.ini.a8ZkQ1", "kestrova.ini.B0b0b0", "kestrova.ini.backup",
                             "kestrova.ini.a8ZkQ12", "other.ini.a8ZkQ1", "kestrova.ini.D1rect"})
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(name).c_str(), hourAgo, 0), 0) << name;

    CIniSettingsStore store(path);
    store.WriteValue("Settings", "HaId", "2");
    ASSERT_TRUE(store.Sync()) << store.Error();
    for (const char* name : stale)
        EXPECT_NE(::access(dir.File(name).c_str(), F_OK), 0) << name;
    for (const char* name : kept)
        EXPECT_EQ(::access(dir.File(name).c_str(), F_OK), 0) << name;
    EXPECT_EQ(::access(dir.File("kestrova.ini.D1rect").c_str(), F_OK), 0);
    EXPECT_EQ(ReadAll(path), "[Settings]\nHaId=2\n");
}

TEST(IniSettingsStoreTest, SyncSaysWhenTheFileCannotBeWritten) {
    TempDir dir;
    WriteAll(dir.File("plain"), "");
    // This obstacle holds for root too, whom file permissions would not stop.
    CIniSettingsStore store(dir.File("plain") + "/kestrova.ini"); // below a file: no folder can be made
    store.WriteValue("Settings", "HaId", "1");
    EXPECT_FALSE(store.Sync());
    EXPECT_NE(store.Error().find("could not be written"), std::string::npos) << store.Error();
}

TEST(IniSettingsStoreTest, TheUsersFileIsWhereQSettingsKeepsIt) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer; afterwards saved only tells
    // whether the variable was set at all.
    const std::string old = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(CIniSettingsStore::DefaultFileName(),
              "/tmp/cfg/Kestrova/Kestrova - SMDI over Scsi Pass-Through Interface (SPTI).ini");
    EXPECT_EQ(CIniSettingsStore::EmulatedFileName(),
              "/tmp/cfg/Kestrova/Kestrova - SMDI over Scsi Pass-Through Interface (SPTI) (emulated).ini");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// Services, cron jobs and "env -i" run without HOME: the file is still the user's, from the password
// database, not /.config.
TEST(IniSettingsStoreTest, WithoutHomeTheFolderComesFromThePasswordDatabase) {
    // The entry of the effective user gives the expected folder without any help from the
    // environment.
    struct passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    const std::string expected = std::string(pw->pw_dir) + "/.config/Kestrova/";
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
        // Only variables that were set are remembered, so the loop at the end does not create
        // empty ones.
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        ::unsetenv(name);
    }
    const std::string without = CIniSettingsStore::DefaultFileName();
    ::setenv("HOME", "relative/home", 1); // not a folder name to build on either
    const std::string relative = CIniSettingsStore::DefaultFileName();
    ::unsetenv("HOME");
    for (const auto& [name, value] : saved)
        ::setenv(name.c_str(), value.c_str(), 1);
    // A search backwards from position 0 can match only at the start, so 0 means that the name
    // begins with the expected folder.
    EXPECT_EQ(without.rfind(expected, 0), 0u) << without;
    EXPECT_EQ(relative.rfind(expected, 0), 0u) << relative;
}

} // namespace

// Lines a hand edit left that would run on into the next line written after them: an open quote, a
// backslash at the very end of the file, a header ending in a backslash. Whatever the file holds, a key
// set and saved reads back as set, every other key reads as it did, and a second run adds no group.
TEST(IniSettingsStoreTest, ASavedKeyReadsBackWhateverTheFileHeld) {
    const char* files[] = {
        "[Settings]\nNote=\"my note\nHaId=1\n[Links]\nDonate=x\n",
        "[Settings]\nHaId=1\nPath=C:\\Samples\\",
        "[Settings]\nHaId=1\n[Settings]\\",
        "[Settings]\nList=a,\"b\nHaId=1\n",
        "junk \"line\n[Settings]\nHaId=1\n",
        "[Settings]\nNote=\"@Variant(x\n",
        // The key's or the group's own text opens the quote, in bytes that are no UTF-8.
        "[Settings]\n\xf2"
        "ab\"c=1\nHaId=1\n",
        "[Gr\"\xf2"
        "oup]\nA=1\n[Settings]\nHaId=1\n",
        "[Settings]\nK\"ey=tab\tend\t\n",
    };
    TempDir dir;
    int n = 0;
    for (const char* text : files) {
        SCOPED_TRACE(text);
        const std::string path = dir.File("f" + std::to_string(n++) + ".ini");
        WriteAll(path, text);
        auto before = CIniSettingsStore(path).ReadAll();
        for (int run = 0; run < 3; ++run) {
            CIniSettingsStore store(path);
            store.WriteValue("Settings", "Device", "4:0:5:0 run " + std::to_string(run));
            store.WriteValue("Other", "Key", "v");
            ASSERT_TRUE(store.Sync()) << store.Error();
        }
        auto after = CIniSettingsStore(path).ReadAll();
        EXPECT_EQ(after[std::make_pair("Settings", "Device")], "4:0:5:0 run 2");
        EXPECT_EQ(after[std::make_pair("Other", "Key")], "v");
        after.erase({"Settings", "Device"});
        after.erase({"Other", "Key"});
        EXPECT_EQ(after, before);
        const std::string saved = ReadAll(path);
        size_t groups = 0;
        for (size_t at = saved.find("\n[Other]"); at != std::string::npos;
             at = saved.find("\n[Other]", at + 1))
            ++groups;
        EXPECT_EQ(groups, 1u) << saved;
    }
}
