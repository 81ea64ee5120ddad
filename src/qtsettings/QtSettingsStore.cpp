/*
 * Keeps string settings in an INI file through QSettings. Section and key are joined into one
 * path, so a section becomes a group in the file. WriteValue changes only what QSettings holds in
 * memory; Sync writes it out and reports how that went.
 */
#include "qtsettings/QtSettingsStore.h"

#include <QSettings>
#include <QString>

namespace {
QString Key(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}
} // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(std::make_unique<QSettings>(
          QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kestrova"),
          QStringLiteral("Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)"))) {}

QtSettingsStore::QtSettingsStore(const std::string& iniPath)
    : m_settings(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat)) {}

QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::ReadValue(const std::string& section, const std::string& key,
                                std::string& value) const {
    // A key that was never written gives an invalid QVariant. On both false returns `value` is
    // left as it was, so a default the caller put there survives.
    QVariant stored = m_settings->value(Key(section, key));
    if (!stored.isValid()) return false;
    // A list or a map (hand-edited INI) is not a value of ours; the caller's default applies.
    if (!stored.canConvert<QString>()) return false;
    value = stored.toString().toStdString();
    return true;
}

void QtSettingsStore::WriteValue(const std::string& section, const std::string& key,
                                 const std::string& value) {
    m_settings->setValue(Key(section, key), QString::fromStdString(value));
}

std::string QtSettingsStore::EmulatedFileName() {
    std::string file = QtSettingsStore().FileName();
    // "/cfg/App.ini" becomes "/cfg/App (emulated).ini". The size test comes first because size() -
    // 4 would wrap round on a shorter name.
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ini") == 0)
        file.insert(file.size() - 4, " (emulated)");
    else
        file += " (emulated)";
    return file;
}

std::string QtSettingsStore::FileName() const {
    return m_settings->fileName().toStdString();
}

bool QtSettingsStore::Sync() {
    m_settings->sync();
    // sync() itself returns nothing, so the outcome has to be asked for afterwards.
    return m_settings->status() == QSettings::NoError;
}
