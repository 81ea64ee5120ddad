#include "ui/pages/transfer/CSampleTransferPage.h"

#include <iterator>
#include <unordered_set>

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

#include "instrument/InstrumentIntake.h"
#include "pitch/AutoTune.h"
#include "samples/AutoMap.h"
#include "samples/KeyAllocation.h"
#include "samples/KeymapLayout.h"
#include "samples/ListDuplicates.h"
#include "samples/NoteNames.h"
#include "samples/SampleSorting.h"
#include "scsi/CScsiPort.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/app/QtSoundPlayer.h"
#include "ui/dialogs/CAutoTuneDialog.h"
#include "ui/pages/preferences/ConversionSettings.h"
#include "ui/pages/transfer/CConversionIntake.h"
#include "ui/pages/transfer/CKeymapView.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/pages/transfer/CWaveformView.h"
#include "ui/widgets/CSpinButtonCtrl.h"
#include "ui/widgets/CValueEdit.h"

#include "scsi/ScsiWaitHooks.h"

CSampleTransferPage::CSampleTransferPage(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_fileIntake(std::make_shared<CQtFileChooser>()) {
    setObjectName(QStringLiteral("sampleTransferPage"));
    m_pPlayer = m_pApp ? m_pApp->SoundPlayerOverride() : nullptr;
    if (!m_pPlayer) m_pPlayer = std::make_shared<CQtSoundPlayer>();
    m_sampleList.SetView(this);
    m_sampleList.SetPlayer(m_pPlayer.get());
    m_pConversion =
        new CConversionIntake(m_pApp ? m_pApp->Options().convertCacheFolder : std::string(), this);
    if (m_pApp) {
        m_pConversion->SetSettings(LoadConvertSettings(m_pApp->QtSettings()));
        SetIntakeTakesAudioFiles(m_pConversion->Settings().m_bEnabled);
    }

    setupUi();
    setupConnections();
    InitPage();
}

CSampleTransferPage::~CSampleTransferPage() {
    // The batch and an auto-tune run still use the list and the port: let them end before they go
    // (a child dialog would only be deleted after the list).
    m_worker.CancelAndWait();
    for (CAutoTuneDialog* dialog : findChildren<CAutoTuneDialog*>())
        delete dialog;
    // The list outlives this part of the page: it must not call back while the window goes.
    m_listSamples->EndEdit(false);
    m_listSamples->Initialize(0, nullptr);
    m_sampleList.SetView(nullptr);
    if (m_pPlayer) m_pPlayer->Stop();
    m_sampleList.SetPlayer(nullptr);
    // Only a batch that was still running has left its Wait sleep in the port (a search may be
    // replacing the port meanwhile, so it is not asked for here).
    m_waitHooks.reset();
}

void CSampleTransferPage::setupConnections() {
    connect(m_btnTransfer, &QPushButton::clicked, this, &CSampleTransferPage::OnTransfer);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSampleTransferPage::OnCancelTransfer);
    connect(m_btnOpenFiles, &QPushButton::clicked, this, &CSampleTransferPage::OnOpenFiles);
    connect(m_btnOpenFolder, &QPushButton::clicked, this, &CSampleTransferPage::OnOpenFolder);
    connect(m_btnRenumber, &QPushButton::clicked, this, &CSampleTransferPage::OnRenumber);
    connect(m_btnResetAll, &QPushButton::clicked, this, &CSampleTransferPage::OnResetAll);
    connect(m_spinStartNote, &CSpinButtonCtrl::deltaPos, this,
            [this](int d) { StepField(m_editStartNote, d); });
    connect(m_spinStep, &CSpinButtonCtrl::deltaPos, this, [this](int d) { StepField(m_editStep, d); });
    connect(m_spinResetNote, &CSpinButtonCtrl::deltaPos, this,
            [this](int d) { StepField(m_editResetNote, d); });
    connect(m_editStartNote, &QLineEdit::textChanged, this, &CSampleTransferPage::OnStartNoteChanged);
    connect(m_editResetNote, &QLineEdit::textChanged, this, &CSampleTransferPage::OnResetNoteChanged);
    connect(m_editStep, &QLineEdit::textChanged, this, &CSampleTransferPage::OnStepChanged);
    connect(m_radWhiteKeys, &QRadioButton::clicked, this, &CSampleTransferPage::OnWhiteKeys);
    connect(m_radStep, &QRadioButton::clicked, this, &CSampleTransferPage::OnStepMode);
    connect(m_radSortName, &QRadioButton::clicked, this, &CSampleTransferPage::OnSortByName);
    connect(m_radSortRoot, &QRadioButton::clicked, this, &CSampleTransferPage::OnSortByRoot);
    connect(m_radSortInvalid, &QRadioButton::clicked, this, &CSampleTransferPage::OnSortInvalidReverse);
    connect(m_btnSort, &QPushButton::clicked, this, &CSampleTransferPage::OnSortSamples);
    connect(m_btnEraseRow, &QPushButton::clicked, this, &CSampleTransferPage::OnEraseNr);
    connect(m_btnEraseInvalid, &QPushButton::clicked, this, &CSampleTransferPage::OnEraseInvalid);
    connect(m_btnEraseAll, &QPushButton::clicked, this, &CSampleTransferPage::OnEraseAll);
    connect(m_btnAutoTune, &QPushButton::clicked, this, &CSampleTransferPage::OnAutoTune);
    connect(m_btnAutoMap, &QPushButton::clicked, this, &CSampleTransferPage::OnAutoMap);
    connect(m_listSamples, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { OnCurrentRowChanged(row); });
    connect(m_keymap, &CKeymapView::barClicked, this, &CSampleTransferPage::SelectRow);
    connect(m_listSamples, &CSampleListCtrl::dropRefused, this, &CSampleTransferPage::SetStatus);
    // Where the user put the divider between the list and the pictures is kept for the next run.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (m_pApp)
            m_pApp->QtSettings().setValue(QStringLiteral("Window/ListSplitter"), m_splitter->saveState());
    });
    if (m_pApp)
        m_splitter->restoreState(
            m_pApp->QtSettings().value(QStringLiteral("Window/ListSplitter")).toByteArray());
    m_waveform->SetPlayingQuery([this] { return m_pPlayer && m_pPlayer->IsPlaying(); });
    m_actUndo = new QAction(QStringLiteral("&Undo"), this);
    m_actUndo->setObjectName(QStringLiteral("actionUndo"));
    m_actUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_actRedo = new QAction(QStringLiteral("&Redo"), this);
    m_actRedo->setObjectName(QStringLiteral("actionRedo"));
    m_actRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* a : {m_actUndo, m_actRedo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(m_actUndo, &QAction::triggered, this, &CSampleTransferPage::OnUndo);
    connect(m_actRedo, &QAction::triggered, this, &CSampleTransferPage::OnRedo);
    connect(this, &CSampleTransferPage::transferFinished, this, &CSampleTransferPage::UpdateUndoActions);
    UpdateUndoActions();
    // Esc stops a running batch as Cancel does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (IsTransferRunning() || m_pNumbering->IsResolving()) OnCancelTransfer();
    });
    connect(m_pNumbering, &CTransferNumbering::lookupStatus, this, &CSampleTransferPage::SetStatus);
}

void CSampleTransferPage::InitPage() {
    m_editStartNote->setText(QString::fromLatin1(kInitialStartNoteText));
    m_editStartNote->SetMin(kNoteMin);
    m_editStartNote->SetMax(kNoteMax);
    m_editStep->setText(QString::fromLatin1(kInitialStepText));
    m_editStep->SetMin(kStepMin);
    m_editStep->SetMax(kStepMax);
    m_editResetNote->setText(QString::fromLatin1(kInitialResetNoteText));
    m_editResetNote->SetMin(kNoteMin);
    m_editResetNote->SetMax(kNoteMax);
    for (CValueEdit* edit : {m_editStartNote, m_editStep, m_editResetNote})
        edit->SetArrowSteps(true);

    const CountModeControls mode = ChooseCountMode(false);
    m_radWhiteKeys->setChecked(mode.bWhiteKeysChecked);
    m_radStep->setChecked(mode.bStepChecked);
    m_ctlKeyHint->clear();
    OnSortByName();

    m_sampleList.UpdateCounts(true);
    m_listSamples->AddEditableColumn(2, 0, 127, true, 3);
    m_listSamples->AddEditableColumn(1, 0, 0, false, 16);
    m_listSamples->Initialize(0x01, this);
    m_bInitDone = true;
    OnStartNoteChanged();
    OnResetNoteChanged();
    m_listSamples->setFocus(Qt::OtherFocusReason);
}

// --- The note fields of "Allocate Root Notes" ---

void CSampleTransferPage::OnStartNoteChanged() {
    if (!m_bInitDone) return;
    m_editStartNote->Validate();
    SetCaption(m_btnRenumber, RenumberCaption(m_editStartNote->Value()));
}

void CSampleTransferPage::OnResetNoteChanged() {
    if (!m_bInitDone) return;
    m_editResetNote->Validate();
    SetCaption(m_btnResetAll, ResetAllCaption(m_editResetNote->Value()));
}

void CSampleTransferPage::OnStepChanged() {
    if (m_bInitDone) m_editStep->Validate();
}

void CSampleTransferPage::StepField(CValueEdit* edit, int delta) {
    switch (SpinStepFor(delta)) {
    case SpinStep::Up:
        edit->StepUp();
        break;
    case SpinStep::Down:
        edit->StepDown();
        break;
    case SpinStep::None:
        break;
    }
}

void CSampleTransferPage::OnWhiteKeys() {
    const CountModeControls mode = ChooseCountMode(true);
    m_radWhiteKeys->setChecked(mode.bWhiteKeysChecked);
    m_radStep->setChecked(mode.bStepChecked);
    m_editStep->setEnabled(mode.bStepEnabled);
    m_spinStep->setEnabled(mode.bStepEnabled);
}

void CSampleTransferPage::OnStepMode() {
    const CountModeControls mode = ChooseCountMode(false);
    m_radWhiteKeys->setChecked(mode.bWhiteKeysChecked);
    m_radStep->setChecked(mode.bStepChecked);
    m_editStep->setEnabled(mode.bStepEnabled);
    m_spinStep->setEnabled(mode.bStepEnabled);
}

void CSampleTransferPage::OnRenumber() {
    const int start = m_editStartNote->Value();
    ChangeList(
        QStringLiteral("Renumber"),
        [&] { Renumber(m_sampleList, start, m_editStep->Value(), m_radWhiteKeys->isChecked()); },
        QStringLiteral("Renumbered %1 sample(s) from %2")
            .arg(m_sampleList.m_sampleList.size())
            .arg(QString::fromStdString(NoteName(start))));
}

void CSampleTransferPage::OnResetAll() {
    const int note = m_editResetNote->Value();
    ChangeList(
        QStringLiteral("Reset All"), [&] { ResetAll(m_sampleList, note); },
        QStringLiteral("Root key of %1 sample(s) set to %2")
            .arg(m_sampleList.m_sampleList.size())
            .arg(QString::fromStdString(NoteName(note))));
}

// --- Sort, erase, auto map ---

void CSampleTransferPage::ApplySortRadios(int key) {
    const SortKey sortKey = static_cast<SortKey>(key);
    const SortRadios radios = SelectSortKey(sortKey);
    m_radSortName->setChecked(radios.bName);
    m_radSortRoot->setChecked(radios.bRoot);
    m_radSortInvalid->setChecked(radios.bInvalidReverse);
    SetCaption(m_btnSort, SortButtonCaption(sortKey));
}

void CSampleTransferPage::OnSortByName() {
    ApplySortRadios(int(SortKey::Name));
}
void CSampleTransferPage::OnSortByRoot() {
    ApplySortRadios(int(SortKey::Root));
}
void CSampleTransferPage::OnSortInvalidReverse() {
    ApplySortRadios(int(SortKey::InvalidReverse));
}

void CSampleTransferPage::OnSortSamples() {
    SortRadios radios;
    radios.bName = m_radSortName->isChecked();
    radios.bRoot = m_radSortRoot->isChecked();
    radios.bInvalidReverse = m_radSortInvalid->isChecked();
    const QString by = radios.bName   ? QStringLiteral("by name")
                       : radios.bRoot ? QStringLiteral("by root key")
                                      : QStringLiteral("invalid first, the others reversed");
    ChangeList(
        QStringLiteral("Sort"), [&] { ::OnSortSamples(m_sampleList, radios); },
        QStringLiteral("Sorted %1 sample(s) %2").arg(m_sampleList.m_sampleList.size()).arg(by));
}

void CSampleTransferPage::OnEraseNr() {
    const SampleEntry* entry = m_sampleList.EntryAtRow(m_sampleList.m_nEraseRow);
    if (!entry) return;
    const QString what = QStringLiteral("Nr. %1").arg(entry->m_nNumber);
    const QString name = QString::fromStdString(entry->m_strName);
    ChangeList(
        QStringLiteral("Erase %1").arg(what), [&] { m_sampleList.OnEraseNr(); },
        QStringLiteral("Erased %1 (%2)").arg(what, name));
}

void CSampleTransferPage::OnEraseInvalid() {
    int invalid = 0;
    for (const SampleEntry& e : m_sampleList.m_sampleList)
        invalid += e.m_bValid != 1;
    ChangeList(
        QStringLiteral("Erase Invalid"), [&] { m_sampleList.OnEraseInvalid(); },
        QStringLiteral("Erased %1 invalid sample(s)").arg(invalid));
}

void CSampleTransferPage::OnEraseAll() {
    const int count = int(m_sampleList.m_sampleList.size());
    const int edited = EditedCount();
    if (edited > 0 && m_pApp &&
        m_pApp->MessageBox().Show(
            this, QMessageBox::Question,
            QStringLiteral("Erase all %1 sample(s) from the list?\n\n%2 of them were edited (names, keys or "
                           "tuning). Edit > Undo brings them back.")
                .arg(count)
                .arg(edited),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        SetStatus(QStringLiteral("Nothing erased"));
        return;
    }
    ChangeList(
        QStringLiteral("Erase All"), [&] { m_sampleList.OnEraseAll(); },
        QStringLiteral("Erased all %1 sample(s)").arg(count));
}

void CSampleTransferPage::OnAutoMap() {
    ChangeList(
        QStringLiteral("Auto Map"), [&] { ::OnAutoMap(m_sampleList); },
        QStringLiteral("Auto Map: the key ranges of %1 sample(s) cover the keyboard")
            .arg(m_sampleList.m_sampleList.size()));
}

// --- Undo ---

void CSampleTransferPage::ChangeList(const QString& step, const std::function<void()>& change,
                                     const QString& status) {
    m_listSamples->EndEdit(true);
    const std::list<SampleEntry> before = m_sampleList.m_sampleList;
    change();
    KeepStep(before, step);
    SetStatus(status.isEmpty() ? step : status);
}

void CSampleTransferPage::KeepStep(const std::list<SampleEntry>& before, const QString& step) {
    if (CListHistory::SameList(before, m_sampleList.m_sampleList)) return;
    m_history.Record(before, step.toStdString());
    ++m_nRevision;
    UpdateUndoActions();
    emit unsavedWorkChanged();
}

void CSampleTransferPage::MarkSaved() {
    m_nSavedRevision = m_nRevision;
    emit unsavedWorkChanged();
}

void CSampleTransferPage::OnUndo() {
    if (!m_history.CanUndo() || ListLocked()) return;
    m_listSamples->EndEdit(true);
    const QString step = QString::fromStdString(m_history.UndoName());
    m_sampleList.m_sampleList = m_history.Undo(m_sampleList.m_sampleList);
    ++m_nRevision;
    m_sampleList.RebuildRows();
    SetStatus(QStringLiteral("Undone: %1").arg(step));
    UpdateUndoActions();
    emit unsavedWorkChanged();
}

void CSampleTransferPage::OnRedo() {
    if (!m_history.CanRedo() || ListLocked()) return;
    m_listSamples->EndEdit(true);
    const QString step = QString::fromStdString(m_history.RedoName());
    m_sampleList.m_sampleList = m_history.Redo(m_sampleList.m_sampleList);
    ++m_nRevision;
    m_sampleList.RebuildRows();
    SetStatus(QStringLiteral("Done again: %1").arg(step));
    UpdateUndoActions();
    emit unsavedWorkChanged();
}

bool CSampleTransferPage::ListLocked() const {
    // A batch (or the memory list that picks its first number) or a conversion holds the list.
    return IsTransferRunning() || (m_pNumbering && m_pNumbering->IsResolving()) ||
           (m_pConversion && m_pConversion->IsRunning()) || !m_listSamples->isEnabled();
}

void CSampleTransferPage::UpdateUndoActions() {
    if (!m_actUndo) return;
    // Only while the list can be seen and changed: Ctrl+Z on another page must not change it unseen.
    const bool free = isVisible() && !ListLocked();
    m_actUndo->setEnabled(free && m_history.CanUndo());
    m_actRedo->setEnabled(free && m_history.CanRedo());
    m_actUndo->setText(m_history.CanUndo()
                           ? QStringLiteral("&Undo %1").arg(QString::fromStdString(m_history.UndoName()))
                           : QStringLiteral("&Undo"));
    m_actRedo->setText(m_history.CanRedo()
                           ? QStringLiteral("&Redo %1").arg(QString::fromStdString(m_history.RedoName()))
                           : QStringLiteral("&Redo"));
}

int CSampleTransferPage::EditedCount() const {
    int edited = 0;
    for (const SampleEntry& e : m_sampleList.m_sampleList)
        edited += e.m_bEdited ? 1 : 0;
    return edited;
}

bool CSampleTransferPage::HasUnsavedWork() const {
    return !m_sampleList.m_sampleList.empty() && m_nRevision != m_nSavedRevision;
}

QString CSampleTransferPage::UnsavedWorkText() const {
    const int count = int(m_sampleList.m_sampleList.size());
    const int edited = EditedCount();
    QString text = QStringLiteral("%1 sample(s) in the list").arg(count);
    if (edited > 0) text += QStringLiteral(", %1 of them edited (names, keys or tuning)").arg(edited);
    return text;
}

// --- Auto-tune ---

void CSampleTransferPage::OnAutoTune() {
    m_listSamples->EndEdit(true);
    m_tuneBefore = m_sampleList.m_sampleList;
    auto* dialog = new CAutoTuneDialog(m_sampleList, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted) return;
        m_sampleList.RebuildRows();
        KeepStep(m_tuneBefore, QStringLiteral("Auto Tune"));
        m_tuneBefore.clear();
        const AutoTuneSummary& r = dialog->Summary();
        QString text = QStringLiteral("Auto Tune: %1 of %2 sample(s) tuned").arg(r.tuned).arg(r.total);
        QStringList left;
        if (r.noPitch) left << QStringLiteral("%1 had no pitch").arg(r.noPitch);
        if (r.unreadable) left << QStringLiteral("%1 could not be read").arg(r.unreadable);
        if (r.tooLong) left << QStringLiteral("%1 too long to analyse").arg(r.tooLong);
        if (!left.isEmpty()) text += QStringLiteral("; ") + left.join(QStringLiteral(", "));
        if (r.cancelled) text += QStringLiteral(" (cancelled after %1)").arg(r.done);
        SetStatus(text);
    });
    dialog->open();
}

// --- File intake ---

void CSampleTransferPage::OnOpenFiles() {
    const std::vector<std::string> paths = m_fileIntake.OpenFiles(this);
    if (!paths.empty()) AddFiles(paths);
}

void CSampleTransferPage::OnOpenFolder() {
    const std::vector<std::string> paths = m_fileIntake.OpenFolder(this);
    if (!paths.empty()) AddFiles(paths);
}

// --- ISampleListSink ---

void CSampleTransferPage::AddFiles(const std::vector<std::string>& given) {
    if (IsTransferRunning()) return;        // the list must not change under a running batch
    if (m_pConversion->IsRunning()) return; // one intake at a time
    // Instruments among the files (a drop) add their regions, read after the files went in: one intake
    // on the worker or in the conversion at a time.
    std::vector<std::string> paths, instruments;
    for (const std::string& path : given)
        (IsInstrumentFileName(path) ? instruments : paths).push_back(path);
    AddWaveFiles(paths);
    for (const std::string& path : instruments) {
        if (!m_pConversion->IsRunning() && !m_worker.IsRunning()) {
            OpenInstrumentFile(path, false);
            continue;
        }
        SetStatus(QStringLiteral("%1 was not opened while %2; drop it again afterwards")
                      .arg(QFileInfo(QString::fromStdString(path)).fileName())
                      .arg(m_worker.IsRunning() ? QStringLiteral("another instrument is read")
                                                : QStringLiteral("files are converted")));
    }
}

void CSampleTransferPage::AddWaveFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (m_pApp) m_pConversion->SetSettings(LoadConvertSettings(m_pApp->QtSettings()));
    const bool convert = m_pConversion->Settings().m_bEnabled;
    m_sampleList.SetConverter(convert ? &m_pConversion->Converter() : nullptr);
    if (convert &&
        m_pConversion->Begin(paths, this, [this](const std::vector<std::string>& done, bool cancelled) {
            AddConvertedFiles(done, cancelled);
        })) {
        // The list and its intake stay shut until the files are converted.
        m_listSamples->setEnabled(false);
        m_btnOpenFiles->setEnabled(false);
        m_btnOpenFolder->setEnabled(false);
        m_btnTransfer->setEnabled(false);
        SetStatus(QStringLiteral("Converting files the sampler cannot take as they are..."));
        UpdateUndoActions();
        return;
    }
    AddReadFiles(paths);
    ShowConversionProblems();
}

void CSampleTransferPage::AddConvertedFiles(const std::vector<std::string>& paths, bool cancelled) {
    m_listSamples->setEnabled(true);
    m_btnOpenFiles->setEnabled(true);
    m_btnOpenFolder->setEnabled(true);
    SetStatus(QString());
    UpdateUndoActions();
    if (cancelled) {
        m_pConversion->Converter().TakeProblems();
        m_sampleList.UpdateCounts(false); // the Transfer button as the list has it
        SetStatus(QStringLiteral("Conversion cancelled; no file was added"));
        return;
    }
    AddReadFiles(paths);
    ShowConversionProblems();
}

void CSampleTransferPage::ShowConversionProblems() {
    const std::vector<ConversionProblem> problems = m_pConversion->Converter().TakeProblemDetails();
    const std::vector<ConversionNotice> notices = m_pConversion->Converter().TakeNotices();
    if ((problems.empty() && notices.empty()) || !m_pApp) return;
    QString text;
    if (!problems.empty()) {
        text = problems.size() == 1 ? QString("This file could not be converted for the sampler:\n\n")
                                    : QString("These files could not be converted for the sampler:\n\n");
        for (const ConversionProblem& p : problems) {
            text += QString::fromStdString(p.m_strPath + ": " + p.m_strProblem);
            // The desktop program's words for what to do: its controls.
            if (p.m_eAdvice == ConversionAdvice::ChooseMixDown)
                text += " (\"More than two channels\" on the Preferences page)";
            else if (p.m_eAdvice == ConversionAdvice::ChooseAverageMixDown)
                text += " (\"Average all channels into mono\" on the Preferences page)";
            text += "\n";
        }
    }
    if (!notices.empty()) {
        if (!text.isEmpty()) text += "\n";
        text += notices.size() == 1 ? QString("This file was converted with changes:\n\n")
                                    : QString("These files were converted with changes:\n\n");
        bool clipped = false;
        for (const ConversionNotice& notice : notices) {
            for (const std::string& line : WarningTexts(notice.m_warnings))
                text += QString::fromStdString(notice.m_strPath + ": " + line) + "\n";
            clipped = clipped || notice.m_warnings.m_nClipped;
        }
        if (clipped)
            text += "\nTo lower the level instead of clipping, choose \"Lower the level of files that would "
                    "clip\" on the Preferences page and add the files again.\n";
    }
    text += "\nThe files themselves are unchanged.";
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, text);
}

void CSampleTransferPage::AddReadFiles(const std::vector<std::string>& paths) {
    m_listSamples->EndEdit(true);
    const std::list<SampleEntry> before = m_sampleList.m_sampleList;
    // Looked up, not searched for: a drop of thousands of files on a long list.
    std::unordered_set<std::string> listed;
    for (const SampleEntry& e : before)
        listed.insert(e.m_strPath);
    int again = 0;
    for (const std::string& path : paths)
        again += listed.count(path) != 0 ? 1 : 0;
    m_sampleList.AddFiles(paths);
    const int added = int(m_sampleList.m_sampleList.size() - before.size());
    KeepStep(before, added == 1 ? QStringLiteral("Add 1 File") : QStringLiteral("Add %1 Files").arg(added));
    QStringList parts;
    parts << (added == 1 ? QStringLiteral("1 file added") : QStringLiteral("%1 files added").arg(added));
    // The list skips a file it cannot read; the status line names them.
    QStringList unread;
    for (auto e = std::next(m_sampleList.m_sampleList.begin(), static_cast<std::ptrdiff_t>(before.size()));
         e != m_sampleList.m_sampleList.end(); ++e)
        listed.insert(e->m_strPath);
    for (const std::string& path : paths)
        if (listed.count(path) == 0) unread << QFileInfo(QString::fromStdString(path)).fileName();
    if (!unread.isEmpty())
        parts << (unread.size() == 1 ? QStringLiteral("1 file could not be read: %1").arg(unread.front())
                                     : QStringLiteral("%1 files could not be read: %2")
                                           .arg(unread.size())
                                           .arg(unread.join(QStringLiteral(", "))));
    // Twice the same file, or two names the sampler cannot tell apart, is most often a slip.
    if (again > 0)
        parts << (again == 1 ? QStringLiteral("1 file is in the list already; added again")
                             : QStringLiteral("%1 files are in the list already; added again").arg(again));
    const ListDuplicates duplicates = FindDuplicates(m_sampleList.m_sampleList);
    if (duplicates.sameNameCount > duplicates.samePathCount)
        parts << QStringLiteral(
            "some samples will have the same name on the sampler (see the Name tooltips)");
    SetStatus(parts.join(QStringLiteral("; ")));
}

void CSampleTransferPage::OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]) {
    const std::list<SampleEntry> before = m_sampleList.m_sampleList;
    m_sampleList.OnCellEdited(row, column, text, results);
    if (!CListHistory::SameList(before, m_sampleList.m_sampleList)) {
        const SampleEntry* entry = m_sampleList.EntryAtRow(row);
        const QString what = column == 1 ? QStringLiteral("Name") : QStringLiteral("Root Key");
        KeepStep(before, QStringLiteral("Edit %1 of Nr. %2").arg(what).arg(row + 1));
        if (entry)
            SetStatus(column == 1 ? QStringLiteral("Nr. %1 is named %2")
                                        .arg(row + 1)
                                        .arg(QString::fromStdString(entry->m_strName))
                                  : QStringLiteral("Nr. %1 has the root key %2 (%3)")
                                        .arg(row + 1)
                                        .arg(entry->m_nRootKey)
                                        .arg(QString::fromStdString(entry->m_strRootName)));
        // A new name may now be the same as another's.
        if (column == 1) m_sampleList.MarkDuplicates(true);
    }
    // The list writes the answered cells itself; the pictures follow the entry.
    SchedulePictures();
}

void CSampleTransferPage::OnItemSelected(int row) {
    m_sampleList.OnItemSelected(row);
}

void CSampleTransferPage::OnPlayKey(int row) {
    m_sampleList.OnPlayKey(row);
    UpdatePlayhead();
    const bool started = m_sampleList.m_nPlayingRow == row && row >= 0;
    if (started && m_pPlayer && !m_pPlayer->HasOutput())
        SetStatus(
            QStringLiteral("Nr. %1 cannot be heard: this computer has no audio output device").arg(row + 1));
}

void CSampleTransferPage::OnAutoTuneKey(int row) {
    const std::list<SampleEntry> before = m_sampleList.m_sampleList;
    const PitchResult result = AutoTuneRow(m_sampleList, row);
    KeepStep(before, QStringLiteral("Auto Tune of Nr. %1").arg(row + 1));
    if (result == PitchResult::kTuned) {
        if (const SampleEntry* e = m_sampleList.EntryAtRow(row))
            SetStatus(QStringLiteral("Auto Tune of Nr. %1: %2 %3")
                          .arg(row + 1)
                          .arg(QString::fromStdString(e->m_strRootName))
                          .arg(QString::fromStdString(SignedCentsText(e->m_dFineCents))));
    } else if (result != PitchResult::kNoEntry) {
        SetStatus(QStringLiteral("Auto Tune of sample %1: %2")
                      .arg(row + 1)
                      .arg(QString::fromUtf8(PitchResultText(result))));
    }
}

int CSampleTransferPage::OnEraseKey(int row, int column) {
    const std::list<SampleEntry> before = m_sampleList.m_sampleList;
    const SampleEntry* entry = m_sampleList.EntryAtRow(row);
    const QString name = entry ? QString::fromStdString(entry->m_strName) : QString();
    const int next = m_sampleList.OnEraseKey(row, column);
    KeepStep(before, QStringLiteral("Erase Nr. %1").arg(row + 1));
    if (m_sampleList.m_sampleList.size() != before.size())
        SetStatus(QStringLiteral("Erased Nr. %1 (%2)").arg(row + 1).arg(name));
    return next;
}

// --- ISampleListView ---

void CSampleTransferPage::DeleteAllRows() {
    m_listSamples->DeleteAllRows();
    SchedulePictures();
}

int CSampleTransferPage::InsertRow(int row, const std::string& cell0) {
    SchedulePictures();
    return m_listSamples->InsertRow(row, cell0);
}

bool CSampleTransferPage::SetCell(int row, int column, const std::string& text) {
    // The columns grow to their texts with the pictures, once per rebuild.
    SchedulePictures();
    return m_listSamples->SetCell(row, column, text);
}

void CSampleTransferPage::HideHints() {
    m_listSamples->HideHints();
}

void CSampleTransferPage::SetCellTip(int row, int column, const std::string& text) {
    m_listSamples->SetCellTip(row, column, text);
}

void CSampleTransferPage::SetTransferCaption(const std::string& caption, bool enabled) {
    SetCaption(m_btnTransfer, caption);
    m_btnTransfer->setEnabled(enabled);
}

void CSampleTransferPage::SetEraseButton(const std::string& caption, bool enabled) {
    SetCaption(m_btnEraseRow, caption);
    m_btnEraseRow->setEnabled(enabled && !IsTransferRunning());
}

void CSampleTransferPage::SetCaption(QPushButton* button, const std::string& caption) {
    QString text = QString::fromStdString(caption);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The Alt key of a caption that changes is marked where its word stays ("Erase Nr: 3").
    const QString mark = button->property("mnemonicBefore").toString();
    const int at = mark.isEmpty() ? -1 : int(text.indexOf(mark));
    if (at >= 0) text.insert(at, QLatin1Char('&'));
    button->setText(text);
}

void CSampleTransferPage::SetKeyHint(const std::string& text) {
    m_ctlKeyHint->setText(QString::fromStdString(text));
}

// --- Status line and pictures ---

void CSampleTransferPage::SetStatus(const QString& text) {
    m_ctlStatus->setText(text);
    m_ctlStatus->setToolTip(text);
}

QString CSampleTransferPage::Status() const {
    return m_ctlStatus->text();
}

void CSampleTransferPage::SchedulePictures() {
    // Many cells change at once in a rebuild; the pictures follow once, on the next turn.
    if (m_bPicturesPending) return;
    m_bPicturesPending = true;
    QPointer<CSampleTransferPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->RefreshPictures();
    });
}

void CSampleTransferPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_bPicturesStale) RefreshPictures();
    UpdateUndoActions();
}

void CSampleTransferPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UpdateUndoActions();
}

void CSampleTransferPage::RefreshPictures() {
    m_bPicturesPending = false;
    m_listSamples->FitColumnsToTexts();
    // Hidden pictures cost nothing: they are laid out again when they come into view.
    m_bPicturesStale = !m_keymap->isVisible();
    if (m_bPicturesStale) return;
    QStringList names;
    for (const SampleEntry& e : m_sampleList.m_sampleList)
        names << QString::fromStdString(e.m_strName);
    m_keymap->SetLayout(LayOutKeymap(m_sampleList.m_sampleList), names);
    OnCurrentRowChanged(m_listSamples->currentRow());
}

void CSampleTransferPage::OnCurrentRowChanged(int row) {
    m_keymap->SetSelectedRow(row);
    const SampleEntry* entry = m_sampleList.EntryAtRow(row);
    if (!entry) {
        m_waveform->Clear();
        return;
    }
    WaveformSample sample;
    sample.path = QString::fromStdString(entry->SendPath()); // a converted file is drawn as it will be sent
    const uint32_t pad = entry->m_nChannels ? entry->m_nPadWords / entry->m_nChannels : 0;
    sample.padFrames = pad;
    sample.audioFrames = entry->m_nFrames - std::min(entry->m_nFrames, pad);
    sample.sampleRate = entry->m_nSampleRate;
    sample.looped = entry->m_nLoopMode != 1;
    sample.loopStart = entry->m_nLoopStart;
    sample.loopEnd = entry->m_nLoopEnd;
    m_waveform->SetSample(sample);
}

void CSampleTransferPage::SelectRow(int row) {
    if (row < 0 || row >= m_listSamples->rowCount() || !m_listSamples->isEnabled()) return;
    m_listSamples->EndEdit(true);
    m_listSamples->setCurrentCell(row, 1);
    m_listSamples->selectRow(row);
    m_listSamples->m_nEditItem = row;
    OnItemSelected(row);
}

void CSampleTransferPage::UpdatePlayhead() {
    const int playing = m_sampleList.m_nPlayingRow;
    if (playing < 0 || !m_pPlayer || !m_pPlayer->IsPlaying()) {
        m_waveform->StopPlayhead();
        return;
    }
    if (playing != m_listSamples->currentRow()) OnCurrentRowChanged(playing);
    m_waveform->StartPlayhead();
}
