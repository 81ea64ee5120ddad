#include "ui/pages/transfer/FileIntake.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeData>
#include <QUrl>

#include <atomic>

#include "instrument/InstrumentIntake.h"
#include "samples/AudioFileNames.h"

namespace {
// Atomic, so setting it on one thread while another reads it is no data race; it orders no other
// data.
std::atomic<bool> g_takesAudioFiles{false};
}

void SetIntakeTakesAudioFiles(bool takes) {
    g_takesAudioFiles = takes;
}
bool IntakeTakesAudioFiles() {
    return g_takesAudioFiles;
}

bool IsWaveFileName(const QString& name) {
    QString trimmed = name;
    // A folder can arrive as "Kit.wav/", which is judged as "Kit.wav" and passes. The size check
    // leaves a lone "/" as it is.
    while (trimmed.size() > 1 && (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\'))))
        trimmed.chop(1);
    if (IntakeTakesAudioFiles() && IsConvertibleFileName(trimmed.toStdString())) return true;
    if (IsInstrumentFileName(trimmed.toStdString())) return true;
    // right(4) gives the whole name when it is shorter, so "wav" fails, while "Kick.Wav" gives
    // ".Wav" and passes as ".WAV".
    return trimmed.right(4).toUpper() == QLatin1String(".WAV");
}

std::string ToCorePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool DroppedWavePaths(const QMimeData* mime, std::vector<std::string>& paths) {
    // Cleared before the first return, so a refused drop can't leave the caller with paths from an
    // earlier one.
    paths.clear();
    if (!mime || !mime->hasUrls()) return false;
    bool allPass = true;
    // Every name is looked at, also after one has failed.
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) {
            allPass = false;
            continue;
        }
        const QString path = url.toLocalFile();
        if (!IsWaveFileName(path)) allPass = false;
        paths.push_back(ToCorePath(path));
    }
    // All or nothing: for "a.wav" and "b.txt" both paths were gathered above, and both are dropped
    // here.
    if (!allPass) paths.clear();
    return allPass;
}

std::vector<std::string> WaveFilesInFolder(const QString& folder) {
    QDir dir(folder);
    QStringList patterns{QStringLiteral("*.wav")};
    // A file that matches two patterns is still listed once, so overlapping extensions add no
    // duplicates.
    if (IntakeTakesAudioFiles())
        for (const std::string& ext : ConvertibleExtensions())
            patterns << QStringLiteral("*") + QString::fromStdString(ext);
    dir.setNameFilters(patterns);
    // Name filters match without regard to case unless QDir::CaseSensitive is given.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    // Without IgnoreCase "B.wav" would come before "a.wav". Names compare character by character,
    // so "10.wav" comes before "2.wav".
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    std::vector<std::string> paths;
    for (const QFileInfo& info : dir.entryInfoList())
        paths.push_back(ToCorePath(info.absoluteFilePath()));
    return paths;
}

QStringList CQtFileChooser::ChooseFiles(QWidget* parent, const QString& startFolder, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, QString(), startFolder, filter);
}

QString CQtFileChooser::ChooseFolder(QWidget* parent, const QString& startFolder, const QString& caption) {
    return QFileDialog::getExistingDirectory(parent,
                                             caption.isEmpty() ? QStringLiteral("Choose folder") : caption,
                                             startFolder, QFileDialog::ShowDirsOnly);
}

QString CQtFileChooser::ChooseSaveFile(QWidget* parent, const QString& start, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Instrument"), start, filter);
}

QInputDialog* NewLayerDialog(QWidget* parent, const QString& instrument, const QStringList& layers,
                             int current) {
    auto* dialog = new QInputDialog(parent);
    dialog->setObjectName(QStringLiteral("layerChooser"));
    dialog->setWindowTitle(QStringLiteral("Velocity Layer"));
    dialog->setLabelText(QStringLiteral("%1 has velocity layers; the sampler takes one sample per key "
                                        "range.\nLayer to open:")
                             .arg(instrument));
    dialog->setComboBoxItems(layers);
    dialog->setComboBoxEditable(false);
    dialog->setOption(QInputDialog::UseListViewForComboBoxItems); // every layer in sight at once
    // A current outside the list is ignored and the dialog keeps its own first choice.
    if (current >= 0 && current < layers.size()) dialog->setTextValue(layers[current]);
    return dialog;
}

int CQtFileChooser::ChooseLayer(QWidget* parent, const QString& instrument, const QStringList& layers,
                                int current) {
    // Deleting the dialog here also takes it off its parent; otherwise each call would leave one
    // more dialog alive until the parent goes.
    std::unique_ptr<QInputDialog> dialog(NewLayerDialog(parent, instrument, layers, current));
    if (dialog->exec() != QDialog::Accepted) return -1;
    // The box is not editable, so the text is one of the layers and indexOf turns it back into a
    // position; equal names give the first.
    return int(layers.indexOf(dialog->textValue()));
}

CFileIntake::CFileIntake(std::shared_ptr<IFileChooser> chooser) : m_chooser(std::move(chooser)) {}

QString CFileIntake::InstrumentFilter() {
    return QStringLiteral(
        "Instruments (*.sfz *.SFZ *.sf2 *.SF2);;SFZ (*.sfz *.SFZ);;SoundFont 2 (*.sf2 *.SF2)");
}

QString CFileIntake::SaveInstrumentFilter() {
    return QStringLiteral("SFZ instrument (*.sfz)");
}

std::string CFileIntake::OpenInstrument(QWidget* parent) {
    const QStringList chosen = m_chooser->ChooseFiles(parent, m_strFolder, InstrumentFilter());
    // A cancel returns before m_strFolder is touched, so the remembered place survives it.
    if (chosen.isEmpty()) return {};
    m_strFolder = QFileInfo(chosen.front()).absolutePath();
    return ToCorePath(chosen.front());
}

std::string CFileIntake::SaveInstrumentAs(QWidget* parent, const QString& current) {
    QString name =
        m_chooser->ChooseSaveFile(parent, current.isEmpty() ? m_strFolder : current, SaveInstrumentFilter());
    if (name.isEmpty()) return {};
    // Follows the empty check, or a cancel would become a file named ".sfz". "Kit" becomes
    // "Kit.sfz", "Kit.SFZ" stays, and "Kit.wav" becomes "Kit.wav.sfz".
    if (!name.endsWith(QStringLiteral(".sfz"), Qt::CaseInsensitive)) name += QStringLiteral(".sfz");
    m_strFolder = QFileInfo(name).absolutePath();
    return ToCorePath(name);
}

QString CFileIntake::FileFilter() {
    // Instruments come in the same way as the files they name.
    const QString instruments = QStringLiteral(";;Instruments (*.sfz *.SFZ *.sf2 *.SF2)");
    if (!IntakeTakesAudioFiles()) return QStringLiteral("Wave (Microsoft) (*.wav)") + instruments;
    // Both cases: the chooser's patterns match letter case on some systems.
    QString patterns;
    // For ".flac" this adds " *.flac *.FLAC"; the leading space of the first pattern is trimmed
    // below.
    for (const std::string& ext : ConvertibleExtensions()) {
        const QString e = QString::fromStdString(ext);
        patterns += QStringLiteral(" *") + e + QStringLiteral(" *") + e.toUpper();
    }
    return QStringLiteral("Audio files (") + patterns.trimmed() +
           QStringLiteral(");;Wave (Microsoft) (*.wav)") + instruments;
}

std::vector<std::string> CFileIntake::OpenFiles(QWidget* parent) {
    std::vector<std::string> paths;
    // Having no chooser gives the same answer as a cancel.
    if (!m_chooser) return paths;
    const QStringList chosen = m_chooser->ChooseFiles(parent, m_strFolder, FileFilter());
    if (chosen.isEmpty()) return paths;
    // After one file m_strFolder names that file, so the Qt chooser opens with it selected; after
    // "/a/x.wav" and "/a/y.wav" it is "/a".
    m_strFolder = chosen.size() == 1 ? chosen.front() : QFileInfo(chosen.front()).absolutePath();
    for (const QString& path : chosen)
        paths.push_back(ToCorePath(path));
    return paths;
}

std::vector<std::string> CFileIntake::OpenFolder(QWidget* parent) {
    if (!m_chooser) return {};
    const QString folder = m_chooser->ChooseFolder(parent, m_strFolder);
    if (folder.isEmpty()) return {};
    // Remembered even when the folder turns out to hold no matching file.
    m_strFolder = folder;
    return WaveFilesInFolder(folder);
}
