#include "ui/pages/transfer/CInstrumentFileActions.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include "base/Utf8Path.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/Sf2Reader.h"
#include "instrument/SfzOverwrite.h"
#include "instrument/SfzWriter.h"
#include "instrument/VelocityLayers.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/preferences/ConversionSettings.h"
#include "ui/pages/transfer/CConversionIntake.h"
#include "ui/pages/transfer/CPresetChooser.h"
#include "ui/pages/transfer/CSampleTransferPage.h"

namespace {

QString FileName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

// What the file calls its parts: a SoundFont has zones, an SFZ regions.
QString Parts(const std::string& path, int count) {
    const bool zones = IsSoundFontFileName(path);
    return QString("%1 %2").arg(count).arg(zones ? (count == 1 ? "zone" : "zones")
                                                 : (count == 1 ? "region" : "regions"));
}

QString Lines(const std::vector<std::string>& lines, size_t most = 12) {
    QString text;
    for (size_t i = 0; i < lines.size() && i < most; ++i)
        text += QString::fromStdString(lines[i]) + "\n";
    if (lines.size() > most) text += QString("... and %1 more\n").arg(lines.size() - most);
    return text;
}

} // namespace

CInstrumentFileActions::CInstrumentFileActions(CSampleTransferPage* page) : QObject(page), m_page(page) {}

void CInstrumentFileActions::Warn(const QString& text) {
    if (CKestrovaApp* app = m_page->GetApp()) app->MessageBox().Show(m_page, QMessageBox::Warning, text);
}

void CInstrumentFileActions::OnOpenInstrument() {
    if (m_page->IsTransferRunning() || m_page->Conversion()->IsRunning()) return;
    if (!ConfirmUnsavedWork("opening another instrument in its place")) return;
    const std::string path = m_page->FileIntake().OpenInstrument(m_page);
    if (!path.empty()) OpenInstrumentFile(path, true, {});
}

void CInstrumentFileActions::OpenInstrumentFile(const std::string& path, bool replace,
                                                const std::string& preset) {
    if (m_page->IsTransferRunning() || m_page->Conversion()->IsRunning()) return;
    if (IsSoundFontFileName(path) && preset.empty()) {
        const SoundFontListing listing = ListSoundFontPresets(path);
        if (!listing.m_bRead || listing.m_presets.empty()) {
            Warn(FileName(path) + " cannot be opened: " +
                 QString::fromStdString(listing.m_bRead ? "it holds no preset" : listing.m_strError));
            return;
        }
        if (listing.m_presets.size() > 1) {
            // Opened without a nested event loop; the answer comes back through the signal.
            auto* chooser = new CPresetChooser(FileName(path), listing.m_presets, m_page);
            chooser->setAttribute(Qt::WA_DeleteOnClose);
            connect(chooser, &QDialog::accepted, this, [this, chooser, path, replace] {
                const QString chosen = chooser->ChosenPreset();
                if (!chosen.isEmpty()) OpenInstrumentFile(path, replace, chosen.toStdString());
            });
            chooser->open();
            return;
        }
        const SoundFontPreset& only = listing.m_presets.front();
        OpenInstrumentFile(path, replace,
                           std::to_string(only.m_nBank) + ":" + std::to_string(only.m_nProgram));
        return;
    }
    CWorkerThread& worker = m_page->Worker();
    InstrumentOptions options;
    options.m_strPreset = preset;
    options.m_strCacheDir = m_page->Conversion()->CacheFolder();
    options.m_bKeepLayers = true; // the layer is asked for once the file is read
    options.m_pCancel = &worker.Cancel();
    options.m_progress = [this, &worker](const OperationProgress& progress) {
        worker.ReportProgress(progress, [this](const OperationProgress& shown) { ShowProgress(shown); });
    };
    m_progress = OperationProgress{};
    delete m_pDialog;
    m_pDialog = new QProgressDialog(QString("Opening %1...").arg(FileName(path)), "Cancel", 0, 0, m_page);
    m_pDialog->setObjectName("instrumentProgress");
    m_pDialog->setWindowTitle("Opening Instrument");
    // Not modal: a modal dialog would run events inside setValue. The page is shut meanwhile.
    m_pDialog->setWindowModality(Qt::NonModal);
    m_pDialog->setAutoClose(false);
    m_pDialog->setAutoReset(false);
    m_pDialog->setMinimumDuration(400); // a small instrument is read before it shows
    connect(m_pDialog, &QProgressDialog::canceled, this, [&worker] { worker.Cancel().Cancel(); });
    m_pDialog->setValue(0);
    m_page->SetWork(PageWork::OpeningInstrument);
    m_page->SetStatus(QString("Opening %1...").arg(FileName(path)));
    auto content = std::make_shared<InstrumentContent>();
    worker.Run([content, path, options] { *content = ReadInstrument(path, options); },
               [this, content, path, replace] { OnRead(*content, path, replace); });
}

void CInstrumentFileActions::ShowProgress(const OperationProgress& progress) {
    m_progress = progress;
    if (!m_pDialog || progress.itemCount <= 0) return;
    m_pDialog->setMaximum(progress.itemCount);
    m_pDialog->setValue(std::min(progress.item, progress.itemCount));
}

void CInstrumentFileActions::OnRead(InstrumentContent content, const std::string& path, bool replace) {
    if (m_pDialog) {
        m_pDialog->hide();
        m_pDialog->deleteLater();
        m_pDialog = nullptr;
    }
    m_page->SetWork(PageWork::None);
    m_page->SampleList().UpdateCounts(false); // the Transfer button as the list has it
    // A Cancel that came after the last sample still wins: the user asked for the list as it was.
    if (m_page->Worker().Cancel().IsCancelled()) {
        m_page->SetStatus(QString("Opening %1 cancelled; the list is as it was").arg(FileName(path)));
        return;
    }
    const std::vector<VelocityLayer> layers = ListVelocityLayers(content);
    if (layers.size() >= 2) {
        QStringList items;
        for (size_t i = 0; i < layers.size(); ++i)
            items << QString("Layer %1: velocity %2-%3 (%4)%5")
                         .arg(i + 1)
                         .arg(layers[i].m_nLowVelocity)
                         .arg(layers[i].m_nHighVelocity)
                         .arg(Parts(path, layers[i].m_nRegions))
                         .arg(i + 1 == layers.size() ? QStringLiteral(", the loudest") : QString());
        const int chosen =
            m_page->FileIntake().Chooser().ChooseLayer(m_page, FileName(path), items, int(layers.size()) - 1);
        if (chosen < 0 || chosen >= int(layers.size())) {
            m_page->SetStatus(QString("%1 was not opened; the list is as it was").arg(FileName(path)));
            return;
        }
        // The list takes one layer; the window says so in its own words (the file's own name for its parts,
        // the menu command that asks again) in place of the note for the command line.
        const size_t notes = content.m_notes.size();
        const size_t before = content.m_regions.size();
        SelectVelocityLayer(content, chosen + 1, FileName(path).toStdString());
        content.m_notes.resize(std::min(notes, content.m_notes.size()));
        const size_t left = before - std::min(before, content.m_regions.size());
        content.m_notes.push_back(
            QString("layer %1 of %2 (velocity %3-%4) taken, %5 of the other layers left out; "
                    "Open Instrument asks again for another")
                .arg(chosen + 1)
                .arg(layers.size())
                .arg(layers[size_t(chosen)].m_nLowVelocity)
                .arg(layers[size_t(chosen)].m_nHighVelocity)
                .arg(Parts(path, int(left)))
                .toStdString());
    }
    TakeIn(content, path, replace);
}

void CInstrumentFileActions::TakeIn(const InstrumentContent& content, const std::string& path, bool replace) {
    const std::list<SampleEntry> before = m_page->Model().Entries();
    CConversionIntake* conversion = m_page->Conversion();
    if (CKestrovaApp* app = m_page->GetApp()) conversion->SetSettings(LoadConvertSettings(app->QtSettings()));
    const bool convert = conversion->Settings().m_bEnabled;
    m_page->SampleList().SetConverter(convert ? &conversion->Converter() : nullptr);
    std::vector<std::string> samples;
    for (const InstrumentRegion& region : content.m_regions) {
        std::error_code ec;
        const bool source = !region.m_strSource.empty() &&
                            std::filesystem::is_regular_file(PathFromUtf8(region.m_strSource), ec);
        samples.push_back(source ? region.m_strSource : region.m_strSample);
    }
    if (convert &&
        conversion->Begin(
            samples, m_page,
            [this, content, path, replace, before](const std::vector<std::string>&, bool cancelled) {
                m_page->SetWork(PageWork::None);
                m_page->SetStatus(QString());
                if (cancelled) {
                    m_page->Conversion()->Converter().TakeProblems();
                    m_page->SampleList().UpdateCounts(false);
                    m_page->SetStatus(QStringLiteral("Conversion cancelled; the instrument was not opened"));
                    return;
                }
                AddContent(content, path, replace, before);
            })) {
        m_page->SetWork(PageWork::Converting);
        m_page->SetStatus(QStringLiteral("Converting the instrument's samples for the sampler..."));
        return;
    }
    AddContent(content, path, replace, before);
}

void CInstrumentFileActions::AddContent(const InstrumentContent& content, const std::string& path,
                                        bool replace, const std::list<SampleEntry>& before) {
    CTransferPageModel& model = m_page->Model();
    // The list goes only now, once the samples are ready: a cancelled conversion leaves it as it was.
    if (replace) model.List().OnEraseAll();
    const InstrumentIntake intake = AddInstrumentRegions(model.List(), content);
    m_page->Conversion()->Converter().TakeProblems();
    m_page->RefreshPictures();
    // One step to undo, whether the instrument replaced the list or was added to it.
    model.KeepStep(before, (replace ? "Open " : "Add ") + FileName(path).toStdString());
    // A bank is no file to save to: its list is saved under a new name.
    if (replace) {
        model.SetInstrument(IsSfzFileName(path) ? path : std::string(), IsSfzFileName(path));
        emit m_page->instrumentChanged();
    }
    // One line; what else the file brought is in the line's tooltip, each note once, without the file's name.
    QString status = QString("%1: %2 sample(s) opened").arg(FileName(path)).arg(intake.m_nAdded);
    QStringList notes;
    for (const std::string& note : intake.m_notes) {
        QString text = QString::fromStdString(note);
        if (text.startsWith(FileName(path) + ": ")) text = text.mid(FileName(path).size() + 2);
        if (!notes.contains(text)) notes << text;
    }
    if (!notes.isEmpty()) status += " - " + notes.join("\n");
    m_page->SetStatus(status);
    if (!intake.m_problems.empty())
        Warn(QString("%1 opened with problems; what they concern was left out:\n\n%2")
                 .arg(FileName(path))
                 .arg(Lines(intake.m_problems)));
}

bool CInstrumentFileActions::SaveTo(const std::string& path) {
    CTransferPageModel& model = m_page->Model();
    CKestrovaApp* app = m_page->GetApp();
    // No entries over a file that holds regions would leave an instrument without samples.
    const SfzOverwrite file = CheckSfzOverwrite(path);
    if (model.Entries().empty() && file.regions > 0 && app &&
        app->MessageBox().Ask(m_page, QMessageBox::Warning,
                              QString("The list is empty, and %1 holds %2 region(s). Saving now leaves an "
                                      "instrument without samples.\n\nSave the empty list over %1?")
                                  .arg(FileName(path))
                                  .arg(file.regions),
                              QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel,
                              {{QMessageBox::Save, "Save Empty Instrument"}}) != QMessageBox::Save) {
        m_page->SetStatus(
            QString("Not saved: %1 keeps its %2 region(s)").arg(FileName(path)).arg(file.regions));
        return false;
    }
    std::string error;
    if (!SaveSfz(model.Entries(), path, error)) {
        Warn("The instrument was not saved: " + QString::fromStdString(error));
        return false;
    }
    model.SetInstrument(path, true);
    emit m_page->instrumentChanged();
    m_page->SetStatus(QString("Saved %1 sample(s) as %2").arg(model.Entries().size()).arg(FileName(path)));
    return true;
}

QString CInstrumentFileActions::ForeignFileText(const std::string& path, const SfzOverwrite& file) {
    QStringList lost;
    if (!file.opcodes.empty()) {
        QStringList names;
        for (const std::string& opcode : file.opcodes)
            names << QString::fromStdString(opcode);
        lost << "the opcodes " + names.join(", ");
    }
    if (!file.headers.empty()) {
        QStringList names;
        for (const std::string& header : file.headers)
            names << QString::fromStdString(header);
        lost << "the headers " + names.join(", ") + " (what they set goes into each region)";
    }
    if (file.commentLines > 0) lost << QString("%1 comment line(s)").arg(file.commentLines);
    if (file.defineLines > 0) lost << QString("%1 #define line(s)").arg(file.defineLines);
    QString text =
        QString("%1 was not written by Kestrova. Saving over it writes one region per sample with its "
                "sample, keys, tuning and loop")
            .arg(FileName(path));
    if (lost.isEmpty()) return text + ", laid out as Kestrova writes it.";
    text += "; it drops:\n\n";
    for (const QString& what : lost)
        text += "\u2022 " + what + "\n";
    return text + "\nSave As writes the list to a new file and leaves " + FileName(path) + " as it is.";
}

bool CInstrumentFileActions::OnSaveInstrument() {
    const std::string path = m_page->Model().InstrumentPath();
    if (path.empty()) return OnSaveInstrumentAs();
    // The first save over a file Kestrova did not write says what it would drop.
    const SfzOverwrite file = CheckSfzOverwrite(path);
    CKestrovaApp* app = m_page->GetApp();
    if (file.exists && !file.writtenByKestrova && app) {
        switch (app->MessageBox().Ask(m_page, QMessageBox::Question, ForeignFileText(path, file),
                                      QMessageBox::Save | QMessageBox::Yes | QMessageBox::Cancel,
                                      QMessageBox::Save,
                                      {{QMessageBox::Save, "Save As..."}, {QMessageBox::Yes, "Overwrite"}})) {
        case QMessageBox::Save:
            return OnSaveInstrumentAs();
        case QMessageBox::Yes:
            break;
        default:
            m_page->SetStatus("Not saved: " + FileName(path) + " is as it was");
            return false;
        }
    }
    return SaveTo(path);
}

bool CInstrumentFileActions::OnSaveInstrumentAs() {
    const std::string path = m_page->FileIntake().SaveInstrumentAs(
        m_page, QString::fromStdString(m_page->Model().InstrumentPath()));
    return !path.empty() && SaveTo(path);
}

bool CInstrumentFileActions::ConfirmUnsavedWork(const QString& before) {
    CKestrovaApp* app = m_page->GetApp();
    if (!m_page->HasUnsavedWork() || !app) return true;
    switch (app->MessageBox().Show(m_page, QMessageBox::Question,
                                   "The list has changes that are not saved: " + m_page->UnsavedWorkText() +
                                       ".\n\nSave them before " + before + "?",
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                   QMessageBox::Save)) {
    case QMessageBox::Save:
        return OnSaveInstrument() && !m_page->HasUnsavedWork();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}
