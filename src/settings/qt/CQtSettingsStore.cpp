/*
 * Stores settings in an INI file through QSettings, or in a map that lasts as long as the object
 * when something unsuitable occupies the file's path. The constructors hand Open a factory, which
 * runs only after the path has been examined. From then on a null m_settings is the switch that
 * reads, writes, FileName and Sync go by. Sync flushes the file and turns a failure into a
 * sentence, for which WriteProblem probes the file system.
 */
#include "settings/qt/CQtSettingsStore.h"

#include <filesystem>
#include <system_error>

#include <QSettings>
#include <QStandardPaths>
#include <QString>

namespace {

const QString kOrganisation = QStringLiteral("Kestrova");
const QString kApplication = QStringLiteral("Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)");

// QSettings takes the part before the slash as the group, which becomes the section of the INI
// file.
QString Key(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}

// The user's file as QSettings names it, found without opening it.
std::string UserFileName() {
#if defined(_WIN32) || defined(__APPLE__)
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication)
        .fileName()
        .toStdString();
#else
    // Composed by hand, this path has to equal the one QSettings picks for itself: Open examines
    // this name, but QSettings then opens its own.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (config + QLatin1Char('/') + kOrganisation + QLatin1Char('/') + kApplication + ".ini")
        .toStdString();
#endif
}

} // namespace

CQtSettingsStore::CQtSettingsStore() : m_fileName(UserFileName()) {
    Open([] {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation,
                                           kApplication);
    });
}

CQtSettingsStore::CQtSettingsStore(const std::string& iniPath) : m_fileName(iniPath) {
    // iniPath can be captured by reference because Open calls the factory before it returns and
    // keeps no copy of it.
    Open([&iniPath] {
        return std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat);
    });
}

// Defined here, where QSettings is a complete type, because the unique_ptr has to delete it and
// the header only declares the class.
CQtSettingsStore::~CQtSettingsStore() = default;

void CQtSettingsStore::Open(const std::function<std::unique_ptr<QSettings>()>& make) {
    namespace fs = std::filesystem;
    std::error_code error;
    // status() follows a link and never opens what it finds.
    const fs::file_status status = fs::status(m_fileName, error);
    // A missing file is accepted too, since QSettings creates it when it first writes.
    if (!fs::exists(status) || fs::is_regular_file(status)) {
        m_settings = make();
        return;
    }
    m_refused = fs::is_directory(status) ? "a folder is in its place" : "it is not a regular file";
}

bool CQtSettingsStore::ReadValue(const std::string& section, const std::string& key,
                                 std::string& value) const {
    if (!m_settings) {
        auto it = m_memory.find(section + "/" + key);
        if (it == m_memory.end()) return false;
        value = it->second;
        return true;
    }
    QVariant stored = m_settings->value(Key(section, key));
    if (!stored.isValid()) return false;
    // A list or a map (hand-edited INI) is not a value of ours; the caller's default applies.
    if (!stored.canConvert<QString>()) return false;
    value = stored.toString().toStdString();
    return true;
}

void CQtSettingsStore::WriteValue(const std::string& section, const std::string& key,
                                  const std::string& value) {
    if (!m_settings) {
        m_memory[section + "/" + key] = value;
        return;
    }
    m_settings->setValue(Key(section, key), QString::fromStdString(value));
}

std::string CQtSettingsStore::EmulatedFileName() {
    std::string file = UserFileName();
    // "X.ini" becomes "X (emulated).ini". The size test asks for a name before the extension, so a
    // bare ".ini" gets the suffix at its end.
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ini") == 0)
        file.insert(file.size() - 4, " (emulated)");
    else
        file += " (emulated)";
    return file;
}

std::string CQtSettingsStore::FileName() const {
    return m_settings ? m_settings->fileName().toStdString() : m_fileName;
}

bool CQtSettingsStore::Sync() {
    std::string error;
    return Sync(error);
}

bool CQtSettingsStore::Sync(std::string& error) {
    error.clear();
    if (m_settings) {
        // setValue may leave the change in memory for a while, so status() can speak for the file
        // only after sync().
        m_settings->sync();
        if (m_settings->status() == QSettings::NoError) return true;
    }
    // Reached after a failed sync and also with a refused file, where no write was tried.
    error = "the settings file " + FileName() + " could not be written (" + WriteProblem() +
            "); what was found is remembered only until the program ends";
    return false;
}

// The likely reason, in words a person can act on.
std::string CQtSettingsStore::WriteProblem() const {
    if (!m_refused.empty()) return m_refused;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(m_fileName);
    // A file that exists yet failed to sync points to permissions; the steps below deal with one
    // that could not be created.
    if (fs::exists(file, error)) return "it is read-only, or its folder is";
    fs::path folder = file.parent_path();
    // Climbs to the nearest ancestor that exists: for /a/b/c/x.ini with only /a present, folder
    // goes from /a/b/c to /a. The root is its own parent, so the last test keeps the loop from
    // running for ever.
    while (!folder.empty() && !fs::exists(folder, error) && folder != folder.parent_path())
        folder = folder.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) return folder.string() + " is not a folder";
    // An empty folder means that the file was given as a bare name, which lies in the current
    // directory.
    return "the folder " + (folder.empty() ? std::string(".") : folder.string()) + " is not writable";
}
