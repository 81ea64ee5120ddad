#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include <QSettings>
#include <QString>

#include "TempDir.h"
#include "settings/CIniSettingsStore.h"

namespace {

// Texts that need every escape QSettings knows: the CLI's file must be the desktop program's file.
const std::string kValues[] = {
    "2",
    "\nNone",
    "Yamaha A4000\nSCSI: 2:0:5:0 Time: 12-22-2026, 19:00:00",
    " padded ",
    "a=b;c,d",
    "back\\slash \"quoted\"",
    "@home",
    std::string("tab\there\x1f") + "1",
    std::string("Gr\xC3\xBC\xC3\x9F") + "e \xE2\x98\xBA",
    "C:\\Samples\\",
    "@x;y",
    "",
};

TEST(IniCompatibilityTest, QSettingsReadsWhatTheIniStoreWrites) {
    kestrova::test::TempDir dir;
    const std::string path = dir.File("k.ini");
    {
        CIniSettingsStore store(path);
        int i = 0;
        for (const auto& value : kValues)
            store.WriteValue("Settings", "Key" + std::to_string(i++), value);
        store.WriteValue("Odd Group/x", "a key", "v");
        ASSERT_TRUE(store.Sync()) << store.Error();
    }
    QSettings qt(QString::fromStdString(path), QSettings::IniFormat);
    int i = 0;
    for (const auto& value : kValues) {
        const QString key = QString("Settings/Key%1").arg(i++);
        EXPECT_EQ(qt.value(key).toString().toStdString(), value) << key.toStdString();
    }
    EXPECT_EQ(qt.value("Odd Group/x/a key").toString(), "v");
}

TEST(IniCompatibilityTest, TheIniStoreReadsWhatQSettingsWrites) {
    kestrova::test::TempDir dir;
    const std::string path = dir.File("k.ini");
    {
        QSettings qt(QString::fromStdString(path), QSettings::IniFormat);
        int i = 0;
        for (const auto& value : kValues)
            qt.setValue(QString("Settings/Key%1").arg(i++), QString::fromStdString(value));
        qt.setValue("Settings/Number", 7);
        qt.setValue("Settings/List", QStringList{"a", "b"});
        qt.sync();
        ASSERT_EQ(qt.status(), QSettings::NoError);
    }
    CIniSettingsStore store(path);
    int i = 0;
    for (const auto& value : kValues) {
        std::string read;
        ASSERT_TRUE(store.ReadValue("Settings", "Key" + std::to_string(i), read)) << i;
        EXPECT_EQ(read, value) << i;
        ++i;
    }
    EXPECT_EQ(store.GetProfileInt("Settings", "Number", -1), 7);
    std::string list;
    EXPECT_FALSE(store.ReadValue("Settings", "List", list)); // a list is not a value of ours
}

// Hand-edited files read by both: every key the one sees, the other sees, with the same text.
TEST(IniCompatibilityTest, BothReadHandEditedFilesAlike) {
    const char* files[] = {
        // An escaped backslash at the end of a value continues nothing.
        "[Settings]\nNote=C:\\\\Samples\\\\\nPath=0\n",
        // An unescaped one does; so does one after an escaped one.
        "[Settings]\nNote=a\\\nb\nPath=0\n",
        "[Settings]\nNote=abc\\\\\\\nnext\nPath=0\n",
        "[Settings]\r\nNote=ab\\\r\ncd\r\nPath=0\r\n",
        // "@@" is one "@", quoted or not; a typed value is no text.
        "[Settings]\nNote=\"@@x;y\"\nPath=0\n",
        "[Settings]\nNote=@@x\nPath=\"@Variant(x)\"\n",
        "[Settings]\nNote=@zz\nPath=\"@zz\"\n",
        // A comment ends at the line break, whatever it ends in.
        "[Settings]\nNote=a;b\\\nPath=0\n",
        "[Settings]\n; comment \\\nPath=0\n",
        "[Settings] ; comment \\\nPath=0\n",
        // A header that ends in a backslash takes the next line into itself (QSettings reads it so too).
        "[Settings]\\\nPath=0\n[Other]\nA=1\n",
        "[Settings\\\nPath=0\n[Other]\nA=1\n",
        // A line break inside quotes belongs to the value.
        "[Settings]\nNote=\"a\nb\"\nPath=0\n",
        "[Settings]\nNote=\"ab\\\ncd\"\nPath=0\n",
        // An escape QSettings does not know is dropped.
        "[Settings]\nNote=a\\qb\\?\\'\nPath=0\n",
    };
    const std::pair<const char*, const char*> keys[] = {
        {"Settings", "Note"}, {"Settings", "Path"}, {"Other", "A"}};
    kestrova::test::TempDir dir;
    int n = 0;
    for (const char* text : files) {
        SCOPED_TRACE(text);
        // A file of its own each: QSettings keeps a file it has read while its size and time stay.
        const std::string path = dir.File("k" + std::to_string(n++) + ".ini");
        {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << text;
        }
        QSettings qt(QString::fromStdString(path), QSettings::IniFormat);
        CIniSettingsStore store(path);
        for (const auto& [section, key] : keys) {
            SCOPED_TRACE(std::string(section) + "/" + key);
            const QVariant expected = qt.value(QString("%1/%2").arg(section, key));
            const bool isText = expected.typeId() == QMetaType::QString;
            std::string read;
            EXPECT_EQ(store.ReadValue(section, key, read), isText);
            if (isText) {
                EXPECT_EQ(read, expected.toString().toStdString());
            }
        }
    }
}

} // namespace
