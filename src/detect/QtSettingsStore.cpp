#include "detect/QtSettingsStore.h"

#include <QSettings>
#include <QString>

namespace {
QString Key(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}

// Windows keeps the settings in the registry (HKEY_CURRENT_USER\Software\Kestrova\...), where
// kestrova-cli.exe reads them too; elsewhere they are an INI file.
#if defined(Q_OS_WIN)
constexpr QSettings::Format kUserFormat = QSettings::NativeFormat;
#else
constexpr QSettings::Format kUserFormat = QSettings::IniFormat;
#endif

// The native store's "file name" on Windows is its registry path.
QSettings::Format FormatOf(const QString& path) {
    return path.startsWith(QLatin1String("\\HKEY_")) || path.startsWith(QLatin1String("HKEY_"))
               ? kUserFormat
               : QSettings::IniFormat;
}
} // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(std::make_unique<QSettings>(
          kUserFormat, QSettings::UserScope, QStringLiteral("Kestrova"),
          QStringLiteral("Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)"))) {}

QtSettingsStore::QtSettingsStore(const std::string& iniPath)
    : m_settings(std::make_unique<QSettings>(QString::fromStdString(iniPath),
                                             FormatOf(QString::fromStdString(iniPath)))) {}

QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::ReadValue(const std::string& section, const std::string& key,
                                std::string& value) const {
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
    return m_settings->status() == QSettings::NoError;
}
