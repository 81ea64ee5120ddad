// The Sample Transfer page's list as an instrument file: open, save, and whether it has unsaved changes.
#include "ui/pages/transfer/CSampleTransferPage.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include "base/Utf8Path.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/Sf2Reader.h"
#include "instrument/SfzWriter.h"
#include "instrument/VelocityLayers.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/preferences/ConversionSettings.h"
#include "ui/pages/transfer/CConversionIntake.h"
#include "ui/pages/transfer/CPresetChooser.h"
#include "ui/pages/transfer/CSampleListCtrl.h"

namespace {

QString FileName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

// Joins at most `most` lines and closes with a count of the rest, so a long problem list can't
// outgrow a message box: 15 lines at the default 12 give twelve lines and "... and 3 more".
QString Lines(const std::vector<std::string>& lines, size_t most = 12) {
    QString text;
    for (size_t i = 0; i < lines.size() && i < most; ++i)
        text += QString::fromStdString(lines[i]) + "\n";
    if (lines.size() > most) text += QString("... and %1 more\n").arg(lines.size() - most);
    return text;
}

} // namespace

// An empty path leaves the list without a file, which makes the next Save ask for a name. With
// saved false, MarkSaved is not called, so what counts as unsaved stays as it was.
void CSampleTransferPage::SetInstrument(const std::string& path, bool saved) {
    m_strInstrumentPath = path;
    if (saved) MarkSaved();
    emit instrumentChanged();
}

// The question about unsaved changes comes before the file dialog, and any answer but Yes leaves
// the list alone. The opening itself passes replace as true, so the new instrument takes the
// list's place.
void CSampleTransferPage::OnOpenInstrument() {
    if (IsTransferRunning() || m_pConversion->IsRunning()) return;
    if (HasUnsavedWork() && m_pApp &&
        m_pApp->MessageBox().Show(this, QMessageBox::Question,
                                  "The list has changes that are not saved (" + UnsavedWorkText() +
                                      "). Open another instrument in its place anyway?\n\nChoose No and Save "
                                      "Instrument to keep them.",
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const std::string path = m_fileIntake.OpenInstrument(this);
    if (!path.empty()) OpenInstrumentFile(path, true);
}

// Reads the instrument on the worker and goes on in OnInstrumentRead. A SoundFont bank without a
// preset takes two passes: the first finds the preset, from the chooser or as the bank's only one,
// and calls this method again with it. The list is not touched here, so every early return leaves
// it as it was.
void CSampleTransferPage::OpenInstrumentFile(const std::string& path, bool replace,
                                             const std::string& preset) {
    // Tested afresh on the second pass, because the chooser's answer may come long after the first
    // one.
    if (IsTransferRunning() || m_pConversion->IsRunning()) return;
    if (IsSoundFontFileName(path) && preset.empty()) {
        const SoundFontListing listing = ListSoundFontPresets(path);
        if (!listing.m_bRead || listing.m_presets.empty()) {
            if (m_pApp)
                m_pApp->MessageBox().Show(
                    this, QMessageBox::Warning,
                    FileName(path) + " cannot be opened: " +
                        QString::fromStdString(listing.m_bRead ? "it holds no preset" : listing.m_strError));
            return;
        }
        if (listing.m_presets.size() > 1) {
            // Opened without a nested event loop; the answer comes back through the signal.
            auto* chooser = new CPresetChooser(FileName(path), listing.m_presets, this);
            chooser->setAttribute(Qt::WA_DeleteOnClose);
            connect(chooser, &QDialog::accepted, this, [this, chooser, path, replace] {
                const QString chosen = chooser->ChosenPreset();
                if (!chosen.isEmpty()) OpenInstrumentFile(path, replace, chosen.toStdString());
            });
            chooser->open();
            return;
        }
        const SoundFontPreset& only = listing.m_presets.front();
        // Bank 0, program 5 becomes "0:5". The text is never empty, so the second pass skips the
        // listing and goes straight to reading.
        OpenInstrumentFile(path, replace,
                           std::to_string(only.m_nBank) + ":" + std::to_string(only.m_nProgram));
        return;
    }
    InstrumentOptions options;
    options.m_strPreset = preset;
    options.m_strCacheDir = m_pConversion->CacheFolder();
    options.m_bKeepLayers = true; // the layer is asked for once the file is read
    // The reader polls the same cancel object that the dialog's Cancel button sets and
    // OnInstrumentRead looks at afterwards.
    options.m_pCancel = &m_worker.Cancel();
    options.m_progress = [this](const OperationProgress& progress) {
        m_worker.ReportProgress(progress,
                                [this](const OperationProgress& shown) { ShowInstrumentProgress(shown); });
    };
    m_instrumentProgress = OperationProgress{};
    delete m_pInstrumentDialog;
    // A range of 0 to 0 shows a busy bar until ShowInstrumentProgress learns the number of items.
    m_pInstrumentDialog =
        new QProgressDialog(QString("Opening %1...").arg(FileName(path)), "Cancel", 0, 0, this);
    m_pInstrumentDialog->setObjectName("instrumentProgress");
    m_pInstrumentDialog->setWindowTitle("Opening Instrument");
    // Not modal: a modal dialog would run events inside setValue. The page is shut meanwhile.
    m_pInstrumentDialog->setWindowModality(Qt::NonModal);
    // With either of these left on, the dialog would reset or hide itself on reaching its maximum,
    // though the reading may not have ended. OnInstrumentRead takes it down instead.
    m_pInstrumentDialog->setAutoClose(false);
    m_pInstrumentDialog->setAutoReset(false);
    m_pInstrumentDialog->setMinimumDuration(400); // a small instrument is read before it shows
    // This only asks the worker to stop. The page stays locked until the worker's end callback
    // runs OnInstrumentRead.
    connect(m_pInstrumentDialog, &QProgressDialog::canceled, this, [this] { m_worker.Cancel().Cancel(); });
    m_pInstrumentDialog->setValue(0);
    // EnableControls leaves the Transfer button out, so it is switched off separately.
    // OnInstrumentRead undoes both.
    EnableControls(false);
    m_btnTransfer->setEnabled(false);
    SetStatus(QString("Opening %1...").arg(FileName(path)));
    // Shared by the two callbacks: the worker's job fills it, and the end callback reads it once
    // the job is done. It has to outlive this method, which returns while the reading goes on.
    auto content = std::make_shared<InstrumentContent>();
    m_worker.Run([content, path, options] { *content = ReadInstrument(path, options); },
                 [this, content, path, replace] { OnInstrumentRead(*content, path, replace); });
}

// The dialog pointer doubles as the flag: it is set when the reading starts, even while the dialog
// is still waiting to appear, and cleared in OnInstrumentRead.
bool CSampleTransferPage::IsOpeningInstrument() const {
    return m_pInstrumentDialog != nullptr;
}

void CSampleTransferPage::ShowInstrumentProgress(const OperationProgress& progress) {
    m_instrumentProgress = progress;
    // A report that finds no dialog, or has no item count yet, is only stored. A maximum of 0
    // would mean a busy bar.
    if (!m_pInstrumentDialog || progress.itemCount <= 0) return;
    m_pInstrumentDialog->setMaximum(progress.itemCount);
    m_pInstrumentDialog->setValue(std::min(progress.item, progress.itemCount));
}

// Takes the content by value because choosing a velocity layer changes it. The order matters:
// dialog down and page unlocked first, then the check for Cancel, then the question about layers,
// and only then the list.
void CSampleTransferPage::OnInstrumentRead(InstrumentContent content, const std::string& path, bool replace) {
    if (m_pInstrumentDialog) {
        // Hidden rather than closed, since closing a QProgressDialog emits canceled, and the check
        // below would take that for the user's Cancel. The pointer is cleared at once, while the
        // object goes later from the event loop.
        m_pInstrumentDialog->hide();
        m_pInstrumentDialog->deleteLater();
        m_pInstrumentDialog = nullptr;
    }
    EnableControls(true);
    m_sampleList.UpdateCounts(false); // the Transfer button as the list has it
    // A Cancel that came after the last sample still wins: the user asked for the list as it was.
    if (m_worker.Cancel().IsCancelled()) {
        SetStatus(QString("Opening %1 cancelled; the list is as it was").arg(FileName(path)));
        return;
    }
    const std::vector<VelocityLayer> layers = ListVelocityLayers(content);
    // With one layer or none there is nothing to ask, and the content goes on whole.
    if (layers.size() >= 2) {
        QStringList items;
        for (size_t i = 0; i < layers.size(); ++i)
            items << QString("Layer %1: velocity %2-%3 (%4 %5)%6")
                         .arg(i + 1)
                         .arg(layers[i].m_nLowVelocity)
                         .arg(layers[i].m_nHighVelocity)
                         .arg(layers[i].m_nRegions)
                         .arg(layers[i].m_nRegions == 1 ? QStringLiteral("region")
                                                        : QStringLiteral("regions"))
                         .arg(i + 1 == layers.size() ? QStringLiteral(", the loudest") : QString());
        const int chosen =
            m_fileIntake.Chooser().ChooseLayer(this, FileName(path), items, int(layers.size()) - 1);
        // An index outside the layers counts as no choice. Nothing has been added yet, so
        // returning is enough to keep the list.
        if (chosen < 0 || chosen >= int(layers.size())) {
            SetStatus(QString("%1 was not opened; the list is as it was").arg(FileName(path)));
            return;
        }
        // The chooser counts from 0, the selection from 1: index 2 of three layers is passed as 3,
        // the same number its line showed.
        SelectVelocityLayer(content, chosen + 1, FileName(path).toStdString());
    }
    TakeInInstrument(content, path, replace);
}

// Converts the samples first if the settings ask for it, then adds the instrument. Both ways end
// in AddInstrumentContent, directly or from the conversion's callback, unless the conversion is
// cancelled.
void CSampleTransferPage::TakeInInstrument(const InstrumentContent& content, const std::string& path,
                                           bool replace) {
    // Copied before anything changes, as the state that undoing the opening returns to.
    const std::list<SampleEntry> before = m_sampleList.m_sampleList;
    if (m_pApp) m_pConversion->SetSettings(LoadConvertSettings(m_pApp->QtSettings()));
    const bool convert = m_pConversion->Settings().m_bEnabled;
    // Set on every opening, so that turning conversion off in the settings also takes the
    // converter away from the list.
    m_sampleList.SetConverter(convert ? &m_pConversion->Converter() : nullptr);
    std::vector<std::string> samples;
    for (const InstrumentRegion& region : content.m_regions) {
        std::error_code ec;
        // The error_code overload makes a path that can't be examined count as no file instead of
        // throwing; the region's m_strSample is used then.
        const bool source = !region.m_strSource.empty() &&
                            std::filesystem::is_regular_file(PathFromUtf8(region.m_strSource), ec);
        samples.push_back(source ? region.m_strSource : region.m_strSample);
    }
    // Begin returning true means the callback will finish the opening; on false the code below
    // adds the content right away. The callback holds copies, as the references passed in here may
    // be gone by the time it runs.
    if (convert &&
        m_pConversion->Begin(
            samples, this,
            [this, content, path, replace, before](const std::vector<std::string>&, bool cancelled) {
                m_listSamples->setEnabled(true);
                m_btnOpenFiles->setEnabled(true);
                m_btnOpenFolder->setEnabled(true);
                SetStatus(QString());
                if (cancelled) {
                    // The return value is dropped on purpose: after a cancel no problems are
                    // shown.
                    m_pConversion->Converter().TakeProblems();
                    m_sampleList.UpdateCounts(false);
                    SetStatus(QStringLiteral("Conversion cancelled; the instrument was not opened"));
                    return;
                }
                AddInstrumentContent(content, path, replace, before);
            })) {
        // Only these four are switched off here, not the whole page. The callback turns the first
        // three back on itself, and the Transfer button follows the list's counts.
        m_listSamples->setEnabled(false);
        m_btnOpenFiles->setEnabled(false);
        m_btnOpenFolder->setEnabled(false);
        m_btnTransfer->setEnabled(false);
        SetStatus(QStringLiteral("Converting the instrument's samples for the sampler..."));
        return;
    }
    AddInstrumentContent(content, path, replace, before);
}

// The last step of every opening. Replacing the list also sets its file: an .sfz keeps its path
// and counts as saved, while a bank gets an empty path and is not marked saved. Adding to the list
// leaves both as they were.
void CSampleTransferPage::AddInstrumentContent(const InstrumentContent& content, const std::string& path,
                                               bool replace, const std::list<SampleEntry>& before) {
    // The list goes only now, once the samples are ready: a cancelled conversion leaves it as it was.
    if (replace) m_sampleList.OnEraseAll();
    const InstrumentIntake intake = AddInstrumentRegions(m_sampleList, content);
    m_pConversion->Converter().TakeProblems();
    RefreshPictures();
    // One step to undo, whether the instrument replaced the list or was added to it.
    KeepStep(before, QString("%1 %2").arg(replace ? "Open" : "Add").arg(FileName(path)));
    // A bank is no file to save to: its list is saved under a new name.
    if (replace) SetInstrument(IsSfzFileName(path) ? path : std::string(), IsSfzFileName(path));
    // The status line has room for the first note only; problems are listed in the message box,
    // which comes last, when the list and its undo step are already in place.
    QString status = QString("%1: %2 sample(s) opened").arg(FileName(path)).arg(intake.m_nAdded);
    if (!intake.m_notes.empty()) status += " - " + QString::fromStdString(intake.m_notes.front());
    SetStatus(status);
    if (!intake.m_problems.empty() && m_pApp)
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  QString("%1 opened with problems; what they concern was left out:\n\n%2")
                                      .arg(FileName(path))
                                      .arg(Lines(intake.m_problems)));
}

// On failure neither the instrument's path nor its saved state changes, so a failed Save As keeps
// the earlier file as the target of Save.
bool CSampleTransferPage::SaveInstrumentTo(const std::string& path) {
    std::string error;
    if (!SaveSfz(m_sampleList.m_sampleList, path, error)) {
        if (m_pApp)
            m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                      "The instrument was not saved: " + QString::fromStdString(error));
        return false;
    }
    SetInstrument(path, true);
    SetStatus(QString("Saved %1 sample(s) as %2").arg(m_sampleList.m_sampleList.size()).arg(FileName(path)));
    return true;
}

// The path is also empty after a bank was opened, so saving its list asks for a name.
void CSampleTransferPage::OnSaveInstrument() {
    if (m_strInstrumentPath.empty()) {
        OnSaveInstrumentAs();
        return;
    }
    SaveInstrumentTo(m_strInstrumentPath);
}

void CSampleTransferPage::OnSaveInstrumentAs() {
    // An empty answer saves nothing and keeps the current path.
    const std::string path = m_fileIntake.SaveInstrumentAs(this, QString::fromStdString(m_strInstrumentPath));
    if (!path.empty()) SaveInstrumentTo(path);
}
