#include <gtest/gtest.h>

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

} // namespace
