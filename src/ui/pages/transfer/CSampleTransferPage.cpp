#include "ui/pages/transfer/CSampleTransferPage.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "pitch/AutoTune.h"
#include "samples/AutoMap.h"
#include "samples/KeyAllocation.h"
#include "samples/KeymapLayout.h"
#include "samples/SampleSorting.h"
#include "scsi/CScsiPort.h"
#include "ui/dialogs/CAutoTuneDialog.h"
#include "ui/pages/transfer/CConversionIntake.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/pages/transfer/CKeymapView.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/widgets/CSpinButtonCtrl.h"
#include "ui/widgets/CValueEdit.h"
#include "ui/pages/transfer/CWaveformView.h"
#include "ui/pages/preferences/ConversionSettings.h"
#include "ui/app/MessageBoxes.h"
#include "ui/app/QtSoundPlayer.h"

#include "scsi/ScsiWaitHooks.h"
#include "ui/pages/transfer/CTransferNumbering.h"

CSampleTransferPage::CSampleTransferPage(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_fileIntake(std::make_shared<CQtFileChooser>()) {
    setObjectName(QStringLiteral("sampleTransferPage"));
    m_pPlayer = m_pApp ? m_pApp->SoundPlayerOverride() : nullptr;
    if (!m_pPlayer) m_pPlayer = std::make_shared<CQtSoundPlayer>();
    m_sampleList.SetView(this);
    m_sampleList.SetPlayer(m_pPlayer.get());
    m_pConversion = new CConversionIntake(m_pApp ? m_pApp->Options().convertCacheFolder : std::string(), this);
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
    for (CAutoTuneDialog* dialog : findChildren<CAutoTuneDialog*>()) delete dialog;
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
    connect(m_spinStartNote, &CSpinButtonCtrl::deltaPos, this, [this](int d) { StepField(m_editStartNote, d); });
    connect(m_spinStep, &CSpinButtonCtrl::deltaPos, this, [this](int d) { StepField(m_editStep, d); });
    connect(m_spinResetNote, &CSpinButtonCtrl::deltaPos, this, [this](int d) { StepField(m_editResetNote, d); });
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
        if (m_pApp) m_pApp->QtSettings().setValue(QStringLiteral("Window/ListSplitter"), m_splitter->saveState());
    });
    if (m_pApp) m_splitter->restoreState(m_pApp->QtSettings().value(QStringLiteral("Window/ListSplitter")).toByteArray());
    m_waveform->SetPlayingQuery([this] { return m_pPlayer && m_pPlayer->IsPlaying(); });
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
    for (CValueEdit* edit : {m_editStartNote, m_editStep, m_editResetNote}) edit->SetArrowSteps(true);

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
    m_btnRenumber->setText(QString::fromStdString(RenumberCaption(m_editStartNote->Value())));
}

void CSampleTransferPage::OnResetNoteChanged() {
    if (!m_bInitDone) return;
    m_editResetNote->Validate();
    m_btnResetAll->setText(QString::fromStdString(ResetAllCaption(m_editResetNote->Value())));
}

void CSampleTransferPage::OnStepChanged() {
    if (m_bInitDone) m_editStep->Validate();
}

void CSampleTransferPage::StepField(CValueEdit* edit, int delta) {
    switch (SpinStepFor(delta)) {
    case SpinStep::Up: edit->StepUp(); break;
    case SpinStep::Down: edit->StepDown(); break;
    case SpinStep::None: break;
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
    Renumber(m_sampleList, m_editStartNote->Value(), m_editStep->Value(), m_radWhiteKeys->isChecked());
}

void CSampleTransferPage::OnResetAll() { ResetAll(m_sampleList, m_editResetNote->Value()); }

// --- Sort, erase, auto map ---

void CSampleTransferPage::ApplySortRadios(int key) {
    const SortKey sortKey = static_cast<SortKey>(key);
    const SortRadios radios = SelectSortKey(sortKey);
    m_radSortName->setChecked(radios.bName);
    m_radSortRoot->setChecked(radios.bRoot);
    m_radSortInvalid->setChecked(radios.bInvalidReverse);
    m_btnSort->setText(QString::fromUtf8(SortButtonCaption(sortKey)));
}

void CSampleTransferPage::OnSortByName() { ApplySortRadios(int(SortKey::Name)); }
void CSampleTransferPage::OnSortByRoot() { ApplySortRadios(int(SortKey::Root)); }
void CSampleTransferPage::OnSortInvalidReverse() { ApplySortRadios(int(SortKey::InvalidReverse)); }

void CSampleTransferPage::OnSortSamples() {
    SortRadios radios;
    radios.bName = m_radSortName->isChecked();
    radios.bRoot = m_radSortRoot->isChecked();
    radios.bInvalidReverse = m_radSortInvalid->isChecked();
    ::OnSortSamples(m_sampleList, radios);
}

void CSampleTransferPage::OnEraseNr() { m_sampleList.OnEraseNr(); }
void CSampleTransferPage::OnEraseInvalid() { m_sampleList.OnEraseInvalid(); }
void CSampleTransferPage::OnEraseAll() { m_sampleList.OnEraseAll(); }
void CSampleTransferPage::OnAutoMap() { ::OnAutoMap(m_sampleList); }

// --- Auto-tune ---

void CSampleTransferPage::OnAutoTune() {
    m_listSamples->EndEdit(true);
    auto* dialog = new CAutoTuneDialog(m_sampleList, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted) return;
        m_sampleList.RebuildRows();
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

void CSampleTransferPage::AddFiles(const std::vector<std::string>& paths) {
    if (IsTransferRunning()) return;        // the list must not change under a running batch
    if (m_pConversion->IsRunning()) return; // one intake at a time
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
    const std::vector<std::string> problems = m_pConversion->Converter().TakeProblems();
    if (problems.empty() || !m_pApp) return;
    QString text = problems.size() == 1 ? QString("This file could not be converted for the sampler:\n\n")
                                        : QString("These files could not be converted for the sampler:\n\n");
    for (const std::string& line : problems)
        text += QString::fromStdString(line) + "\n";
    text += "\nThe files themselves are unchanged.";
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, text);
}

void CSampleTransferPage::AddReadFiles(const std::vector<std::string>& paths) {
    const size_t before = m_sampleList.m_sampleList.size();
    m_sampleList.AddFiles(paths);
    // The list skips a file it cannot read; the status line names them.
    if (m_sampleList.m_sampleList.size() - before == paths.size()) return;
    QStringList unread;
    for (const std::string& path : paths) {
        bool found = false;
        for (const SampleEntry& e : m_sampleList.m_sampleList) found = found || e.m_strPath == path;
        if (!found) unread << QFileInfo(QString::fromStdString(path)).fileName();
    }
    if (unread.isEmpty()) return;
    SetStatus(unread.size() == 1 ? QStringLiteral("1 file could not be read: %1").arg(unread.front())
                                 : QStringLiteral("%1 files could not be read: %2")
                                       .arg(unread.size())
                                       .arg(unread.join(QStringLiteral(", "))));
}

void CSampleTransferPage::OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]) {
    m_sampleList.OnCellEdited(row, column, text, results);
    // The list writes the answered cells itself; the pictures follow the entry.
    SchedulePictures();
}

void CSampleTransferPage::OnItemSelected(int row) { m_sampleList.OnItemSelected(row); }

void CSampleTransferPage::OnPlayKey(int row) {
    m_sampleList.OnPlayKey(row);
    UpdatePlayhead();
}

void CSampleTransferPage::OnAutoTuneKey(int row) {
    const PitchResult result = AutoTuneRow(m_sampleList, row);
    if (result != PitchResult::kTuned && result != PitchResult::kNoEntry)
        SetStatus(QStringLiteral("Auto Tune of sample %1: %2").arg(row + 1).arg(QString::fromUtf8(PitchResultText(result))));
}

int CSampleTransferPage::OnEraseKey(int row, int column) { return m_sampleList.OnEraseKey(row, column); }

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
    SchedulePictures();
    if (!m_listSamples->SetCell(row, column, text)) return false;
    // A converted row's Bit cell says from what ("24→16"): the column grows to show it whole.
    constexpr int kBitColumn = 8;
    if (column == kBitColumn && text.find("\u2192") != std::string::npos) {
        const int needed = m_listSamples->fontMetrics().horizontalAdvance(QString::fromStdString(text)) +
                           2 * m_listSamples->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
        if (needed > m_listSamples->columnWidth(kBitColumn))
            m_listSamples->setColumnWidth(kBitColumn, needed);
    }
    return true;
}

void CSampleTransferPage::HideHints() { m_listSamples->HideHints(); }

void CSampleTransferPage::SetCellTip(int row, int column, const std::string& text) {
    m_listSamples->SetCellTip(row, column, text);
}

void CSampleTransferPage::SetTransferCaption(const std::string& caption, bool enabled) {
    m_btnTransfer->setText(QString::fromStdString(caption));
    m_btnTransfer->setEnabled(enabled);
}

void CSampleTransferPage::SetEraseButton(const std::string& caption, bool enabled) {
    m_btnEraseRow->setText(QString::fromStdString(caption));
    m_btnEraseRow->setEnabled(enabled && !IsTransferRunning());
}

void CSampleTransferPage::SetKeyHint(const std::string& text) { m_ctlKeyHint->setText(QString::fromStdString(text)); }

// --- Status line and pictures ---

void CSampleTransferPage::SetStatus(const QString& text) {
    m_ctlStatus->setText(text);
    m_ctlStatus->setToolTip(text);
}

QString CSampleTransferPage::Status() const { return m_ctlStatus->text(); }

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
}

void CSampleTransferPage::RefreshPictures() {
    m_bPicturesPending = false;
    // Hidden pictures cost nothing: they are laid out again when they come into view.
    m_bPicturesStale = !m_keymap->isVisible();
    if (m_bPicturesStale) return;
    QStringList names;
    for (const SampleEntry& e : m_sampleList.m_sampleList) names << QString::fromStdString(e.m_strName);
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
