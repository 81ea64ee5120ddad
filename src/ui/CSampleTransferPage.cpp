/*
 * Ties the widgets of the page to the sample list: buttons and fields become calls on m_sampleList
 * or on free functions that number, sort, tune and map it. The list control reports edits and keys
 * to the page as its sink, which passes them to the same list; the list writes rows, captions and
 * hints back through the view methods at the end. Construction follows a fixed order: view and
 * player, widgets, connections, then InitPage, whose m_bInitDone flag keeps the field handlers
 * idle until texts and limits are in place.
 */
#include "ui/CSampleTransferPage.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "pitch/AutoTune.h"
#include "samples/AutoMap.h"
#include "samples/KeyAllocation.h"
#include "samples/SampleSorting.h"
#include "scsi/CScsiPort.h"
#include "ui/CAutoTuneDialog.h"
#include "ui/CKestrovaApp.h"
#include "ui/CSampleListCtrl.h"
#include "ui/CSpinButtonCtrl.h"
#include "ui/CValueEdit.h"
#include "ui/QtSoundPlayer.h"

CSampleTransferPage::CSampleTransferPage(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_fileIntake(std::make_shared<CQtFileChooser>()) {
    setObjectName(QStringLiteral("sampleTransferPage"));
    // The application may supply a player of its own; otherwise the page makes one. The page
    // shares ownership while the list gets only the raw pointer, so the destructor has to take it
    // away from the list again.
    m_pPlayer = m_pApp ? m_pApp->SoundPlayerOverride() : nullptr;
    if (!m_pPlayer) m_pPlayer = std::make_shared<CQtSoundPlayer>();
    m_sampleList.SetView(this);
    m_sampleList.SetPlayer(m_pPlayer.get());
    // One tick for each ArmPollTimer call: a slow step is not followed by ticks that nobody asked
    // for.
    m_pollTimer.setSingleShot(true);

    setupUi();
    setupConnections();
    InitPage();
}

CSampleTransferPage::~CSampleTransferPage() {
    m_pollTimer.stop();
    // The list outlives this part of the page: it must not call back while the window goes.
    m_listSamples->EndEdit(false);
    // The null sink cuts the control's way back to this page, as the null view does for the list.
    m_listSamples->Initialize(0, nullptr);
    m_sampleList.SetView(nullptr);
    if (m_pPlayer) m_pPlayer->Stop();
    m_sampleList.SetPlayer(nullptr);
    // The port belongs to the application and can outlive the page, while its wait hook captures
    // this page. CreateScsiPort may have replaced the port since the batch took its pointer, so
    // the pointer is compared with the current one before it is followed.
    if (m_pBatch && m_pBatch->m_pScsiPort && m_pApp && m_pApp->GetScsiPort() == m_pBatch->m_pScsiPort)
        m_pBatch->m_pScsiPort->m_waitSleep = nullptr;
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
    // textChanged also fires for setText, so InitPage sets off these three handlers; m_bInitDone
    // makes them return until the fields are ready.
    connect(m_editStartNote, &QLineEdit::textChanged, this, &CSampleTransferPage::OnStartNoteChanged);
    connect(m_editResetNote, &QLineEdit::textChanged, this, &CSampleTransferPage::OnResetNoteChanged);
    connect(m_editStep, &QLineEdit::textChanged, this, &CSampleTransferPage::OnStepChanged);
    // The radio buttons use clicked, which setChecked does not emit. The handlers can therefore
    // set the buttons themselves without being called again.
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
    // The batch is made at the first transfer, so it can be absent here.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_pBatch) m_pBatch->OnTimer();
    });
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

    // The page starts in step mode, with the same choice that OnStepMode makes.
    const CountModeControls mode = ChooseCountMode(false);
    m_radWhiteKeys->setChecked(mode.bWhiteKeysChecked);
    m_radStep->setChecked(mode.bStepChecked);
    m_ctlKeyHint->clear();
    // Only sets the sort radios and the button's caption; nothing is sorted here.
    OnSortByName();

    m_sampleList.UpdateCounts(true);
    m_listSamples->AddEditableColumn(2, 0, 127, true, 3);
    m_listSamples->AddEditableColumn(1, 0, 0, false, 16);
    m_listSamples->Initialize(0x01, this);
    // From here on the field handlers work. The two calls below make up for the changes ignored so
    // far, so both button captions show the initial notes.
    m_bInitDone = true;
    OnStartNoteChanged();
    OnResetNoteChanged();
    m_listSamples->setFocus(Qt::OtherFocusReason);
}

// --- The note fields of "Allocate Root Notes" ---

void CSampleTransferPage::OnStartNoteChanged() {
    if (!m_bInitDone) return;
    // The check runs before the value is read, so the caption is made from what the field holds
    // afterwards.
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
    // Only the direction of delta counts, not its size: SpinStepFor reduces it to up, down or
    // none, so one signal moves the field by one step at most.
    switch (SpinStepFor(delta)) {
    case SpinStep::Up: edit->StepUp(); break;
    case SpinStep::Down: edit->StepDown(); break;
    case SpinStep::None: break;
    }
}

void CSampleTransferPage::OnWhiteKeys() {
    // One call decides the two radios and the state of the step field together, so they cannot
    // disagree. EnableControls repeats the rule for the step field when it unlocks the page.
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
    // The step is handed over in both modes; the last argument tells which way of counting
    // applies.
    Renumber(m_sampleList, m_editStartNote->Value(), m_editStep->Value(), m_radWhiteKeys->isChecked());
}

void CSampleTransferPage::OnResetAll() { ResetAll(m_sampleList, m_editResetNote->Value()); }

// --- Sort, erase, auto map ---

void CSampleTransferPage::ApplySortRadios(int key) {
    // key is a SortKey passed as an int. Choosing a key changes the radios and the caption; the
    // list keeps its order until the Sort button is pressed.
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
    // The key is not stored anywhere: the radio buttons hold the choice and are read again at each
    // sort.
    SortRadios radios;
    radios.bName = m_radSortName->isChecked();
    radios.bRoot = m_radSortRoot->isChecked();
    radios.bInvalidReverse = m_radSortInvalid->isChecked();
    ::OnSortSamples(m_sampleList, radios);
}

void CSampleTransferPage::OnEraseNr() { m_sampleList.OnEraseNr(); }
void CSampleTransferPage::OnEraseInvalid() { m_sampleList.OnEraseInvalid(); }
void CSampleTransferPage::OnEraseAll() { m_sampleList.OnEraseAll(); }
// The leading :: picks the free function; the bare name would find this member, which takes no
// argument.
void CSampleTransferPage::OnAutoMap() { ::OnAutoMap(m_sampleList); }

// --- Auto-tune ---

void CSampleTransferPage::OnAutoTune() {
    // An open cell edit is ended first, since the dialog works on the list and the rows may be
    // rebuilt after it.
    m_listSamples->EndEdit(true);
    auto* dialog = new CAutoTuneDialog(m_sampleList, this);
    // The dialog deletes itself once closed, so its pointer must not be kept beyond this method.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        // A rejected dialog made no run, so the rows still match the list.
        if (result == QDialog::Accepted) m_sampleList.RebuildRows();
    });
    // open() returns at once and leaves the dialog window-modal; the result can only arrive
    // through the finished signal connected above.
    dialog->open();
}

// --- File intake ---

void CSampleTransferPage::OnOpenFiles() {
    const std::vector<std::string> paths = m_fileIntake.OpenFiles(this);
    // No paths means that nothing was chosen, and the list is left alone.
    if (!paths.empty()) AddFiles(paths);
}

void CSampleTransferPage::OnOpenFolder() {
    const std::vector<std::string> paths = m_fileIntake.OpenFolder(this);
    if (!paths.empty()) AddFiles(paths);
}

// --- ISampleListSink ---

void CSampleTransferPage::AddFiles(const std::vector<std::string>& paths) {
    if (IsTransferRunning()) return; // the list must not change under a running batch
    m_sampleList.AddFiles(paths);
}

// An array parameter is only a pointer, so the caller must provide room for four results.
void CSampleTransferPage::OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]) {
    m_sampleList.OnCellEdited(row, column, text, results);
}

void CSampleTransferPage::OnItemSelected(int row) { m_sampleList.OnItemSelected(row); }

void CSampleTransferPage::OnPlayKey(int row) { m_sampleList.OnPlayKey(row); }

void CSampleTransferPage::OnAutoTuneKey(int row) { AutoTuneRow(m_sampleList, row); }

int CSampleTransferPage::OnEraseKey(int row, int column) { return m_sampleList.OnEraseKey(row, column); }

// --- ISampleListView ---

void CSampleTransferPage::DeleteAllRows() { m_listSamples->DeleteAllRows(); }

int CSampleTransferPage::InsertRow(int row, const std::string& cell0) { return m_listSamples->InsertRow(row, cell0); }

bool CSampleTransferPage::SetCell(int row, int column, const std::string& text) {
    return m_listSamples->SetCell(row, column, text);
}

void CSampleTransferPage::HideHints() { m_listSamples->HideHints(); }

void CSampleTransferPage::SetCellTip(int row, int column, const std::string& text) {
    m_listSamples->SetCellTip(row, column, text);
}

void CSampleTransferPage::SetTransferCaption(const std::string& caption, bool enabled) {
    m_btnTransfer->setText(QString::fromStdString(caption));
    // EnableControls leaves this button out: its state is the list's alone, and during a batch
    // ShowProgressControls hides it.
    m_btnTransfer->setEnabled(enabled);
}

void CSampleTransferPage::SetEraseButton(const std::string& caption, bool enabled) {
    m_btnEraseRow->setText(QString::fromStdString(caption));
    // The list may ask for this button while a batch runs; it then stays off, and EnableControls
    // sets it from m_nEraseRow when the lock ends.
    m_btnEraseRow->setEnabled(enabled && !IsTransferRunning());
}

void CSampleTransferPage::SetKeyHint(const std::string& text) { m_ctlKeyHint->setText(QString::fromStdString(text)); }
