#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

class QInputDialog;
class QMimeData;
class QWidget;

// While files are converted on the way in, the intake takes every audio file the converter reads
// (".flac", ".aiff", ...) besides ".wav". Off at start; the program turns it on from its settings.
void SetIntakeTakesAudioFiles(bool takes);
bool IntakeTakesAudioFiles();

// A name passes when it ends in ".WAV" in any letter case (a folder name usually does not), in ".sfz" or
// ".sf2" (an instrument), or in any audio extension while IntakeTakesAudioFiles().
bool IsWaveFileName(const QString& name);

// The paths of a drop, in the order of the drop. false when the drop is refused as a whole: it carries no
// file list, a name that is not a local file, or any name that fails IsWaveFileName.
bool DroppedWavePaths(const QMimeData* mime, std::vector<std::string>& paths);

// The folder's "*.wav" files in any letter case, in name order; subfolders are not searched.
std::vector<std::string> WaveFilesInFolder(const QString& folder);

// A path as the core opens it.
std::string ToCorePath(const QString& path);

// The file and folder choosers of the page, behind a wrapper so that tests can give the answer.
class IFileChooser {
  public:
    virtual ~IFileChooser() = default;
    // Multiple selection; empty when cancelled.
    virtual QStringList ChooseFiles(QWidget* parent, const QString& startFolder, const QString& filter) = 0;
    // Directory mode; empty when cancelled.
    // `caption` says what the folder is for; empty: "Choose folder".
    virtual QString ChooseFolder(QWidget* parent, const QString& startFolder,
                                 const QString& caption = QString()) = 0;
    // A name to save under (the chooser asks before an existing file is replaced); empty when cancelled.
    virtual QString ChooseSaveFile(QWidget* parent, const QString& start, const QString& filter) = 0;
    // One of `layers` (the velocity layers of `instrument`), `current` chosen at first; -1 when cancelled.
    virtual int ChooseLayer(QWidget* parent, const QString& instrument, const QStringList& layers,
                            int current) = 0;
};

// The real one: QFileDialog.
class CQtFileChooser : public IFileChooser {
  public:
    QStringList ChooseFiles(QWidget* parent, const QString& startFolder, const QString& filter) override;
    QString ChooseFolder(QWidget* parent, const QString& startFolder,
                         const QString& caption = QString()) override;
    QString ChooseSaveFile(QWidget* parent, const QString& start, const QString& filter) override;
    // QInputDialog's list.
    int ChooseLayer(QWidget* parent, const QString& instrument, const QStringList& layers,
                    int current) override;
};

// The dialog behind CQtFileChooser::ChooseLayer, `current` chosen; the caller owns it.
QInputDialog* NewLayerDialog(QWidget* parent, const QString& instrument, const QStringList& layers,
                             int current);

// What the "O" and "OF" buttons do: the chooser, the remembered start location, the paths to add.
class CFileIntake {
  public:
    explicit CFileIntake(std::shared_ptr<IFileChooser> chooser);

    // The filter of the file chooser.
    static QString FileFilter();
    // The filters of the instrument choosers: .sfz and .sf2 to open, .sfz to save.
    static QString InstrumentFilter();
    static QString SaveInstrumentFilter();
    // The chosen instrument file ("" when cancelled); its folder is remembered.
    std::string OpenInstrument(QWidget* parent);
    // The name to save the instrument under, "" when cancelled; ".sfz" is added when missing.
    std::string SaveInstrumentAs(QWidget* parent, const QString& current);
    IFileChooser& Chooser() { return *m_chooser; }

    // Files chosen (empty when cancelled). One file: its full path is remembered; several: their folder.
    std::vector<std::string> OpenFiles(QWidget* parent);
    // The chosen folder's WAV files (empty when cancelled or when it holds none); the folder is remembered.
    std::vector<std::string> OpenFolder(QWidget* parent);

    void SetChooser(std::shared_ptr<IFileChooser> chooser) { m_chooser = std::move(chooser); }
    QString m_strFolder;

  private:
    std::shared_ptr<IFileChooser> m_chooser;
};
