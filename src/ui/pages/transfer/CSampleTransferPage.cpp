#include "ui/pages/transfer/CSampleTransferPage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include "pitch/AutoTune.h"
#include "scsi/ScsiWaitHooks.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/app/QtSoundPlayer.h"
#include "ui/dialogs/CAutoTuneDialog.h"
#include "ui/pages/preferences/ConversionSettings.h"
#include "ui/pages/transfer/CConversionIntake.h"
#include "ui/pages/transfer/CEraseGroup.h"
#include "ui/pages/transfer/CInstrumentFileActions.h"
#include "ui/pages/transfer/CKeymapView.h"
#include "ui/pages/transfer/CRootNoteGroup.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CSendGroup.h"
#include "ui/pages/transfer/CSortGroup.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/pages/transfer/CWaveformView.h"
#include "ui/pages/transfer/PageWidgets.h"
#include "ui/pages/transfer/TransferCaptions.h"

CSampleTransferPage::CSampleTransferPage(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_fileIntake(std::make_shared<CQtFileChooser>()) {
    setObjectName(QStringLiteral("sampleTransferPage"));
    m_pPlayer = m_pApp ? m_pApp->SoundPlayerOverride() : nullptr;
    if (!m_pPlayer) m_pPlayer = std::make_shared<CQtSoundPlayer>();
    m_model.List().SetPlayer(m_pPlayer.get());
    m_model.SetVisible(false);
    m_pConversion =
        new CConversionIntake(m_pApp ? m_pApp->Options().convertCacheFolder : std::string(), this);
    if (m_pApp) {
        m_pConversion->SetSettings(LoadConvertSettings(m_pApp->QtSettings()));
        SetIntakeTakesAudioFiles(m_pConversion->Settings().m_bEnabled);
    }
    m_pInstrument = new CInstrumentFileActions(this);

    setupUi();
    m_model.List().SetView(this);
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
    m_model.List().SetView(nullptr);
    m_model.m_onStatus = nullptr;
    m_model.m_onHistory = nullptr;
    if (m_pPlayer) m_pPlayer->Stop();
    m_model.List().SetPlayer(nullptr);
    // Only a batch that was still running has left its Wait sleep in the port (a search may be
    // replacing the port meanwhile, so it is not asked for here).
    m_waitHooks.reset();
}

QHBoxLayout* CSampleTransferPage::setupTopRow() {
    // Top row: the intake buttons, the key hint and the two tools; each says what it does beside its icon.
    // Alt keys: one per button and group of the page, none used by the menus or by the Sampler Memory page
    // where the words allow it.
    const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    auto iconButton = [&](const char* name, const char* file, const char* tip, const char* text) {
        QPushButton* button = MakeButton(this, name, QString::fromLatin1(text));
        button->setIcon(QIcon(QString::fromLatin1(file)));
        button->setIconSize(QSize(icon, icon));
        button->setToolTip(QString::fromLatin1(tip));
        button->setAccessibleName(QString::fromLatin1(tip));
        button->setMinimumHeight(icon + 12);
        return button;
    };
    m_btnOpenFiles =
        iconButton("btnOpenFiles", ":/icons/open-files.svg", "Open Wav Files", "Open &Wav Files");
    m_btnOpenFolder = iconButton("btnOpenFolder", ":/icons/open-folder.svg", "Open Complete Folder",
                                 "&Open Complete Folder");
    m_btnAutoMap = iconButton("btnAutoMap", ":/icons/auto-map.svg", "Auto Map", "Auto &Map");
    m_btnAutoTune = iconButton("btnAutoTune", ":/icons/auto-tune.svg", "Auto Tune", "A&uto Tune");
    m_ctlKeyHint = new QLabel(QStringLiteral("F2 = Play Sound Nr. 888\nF3 = Erase Sound Nr. 888"), this);
    m_ctlKeyHint->setObjectName(QStringLiteral("ctlKeyHint"));
    m_ctlKeyHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ctlKeyHint->setMinimumHeight(2 * m_ctlKeyHint->fontMetrics().height());
    m_ctlKeyHint->setMinimumWidth(
        m_ctlKeyHint->fontMetrics().horizontalAdvance(QStringLiteral("F3 = Erase Sound Nr. 888")));
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_btnOpenFiles);
    top->addWidget(m_btnOpenFolder);
    top->addSpacing(8);
    top->addWidget(m_ctlKeyHint, 1);
    top->addWidget(m_btnAutoMap);
    top->addWidget(m_btnAutoTune);
    return top;
}

void CSampleTransferPage::setupUi() {
    QHBoxLayout* top = setupTopRow();

    // The list, and under it the keyboard with the key ranges and the selected sample's waveform.
    m_listSamples = new CSampleListCtrl(this);
    m_listSamples->setObjectName(QStringLiteral("listSamples"));
    m_listSamples->setMinimumHeight(m_listSamples->verticalHeader()->defaultSectionSize() * 4);
    m_keymap = new CKeymapView(this);
    m_waveform = new CWaveformView(this);
    auto* pictures = new QWidget(this);
    pictures->setObjectName(QStringLiteral("pictures"));
    auto* picturesLayout = new QVBoxLayout(pictures);
    picturesLayout->setContentsMargins(0, 0, 0, 0);
    picturesLayout->setSpacing(4);
    picturesLayout->addWidget(m_keymap, 1);
    picturesLayout->addWidget(m_waveform, 1);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("listSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_listSamples);
    m_splitter->addWidget(pictures);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);

    m_grpAllocate = new CRootNoteGroup(this);
    m_grpSort = new CSortGroup(this);
    m_grpErase = new CEraseGroup(this);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(6);
    groups->addWidget(m_grpAllocate, 3);
    groups->addWidget(m_grpSort, 2);
    groups->addWidget(m_grpErase, 1);
    for (QWidget* g : std::initializer_list<QWidget*>{m_grpAllocate, m_grpSort, m_grpErase})
        g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_grpSend = new CSendGroup(m_pApp, this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(5);
    page->addLayout(top);
    page->addWidget(m_splitter, 1);
    page->addLayout(groups);
    page->addWidget(m_grpSend);
    setupStatusLine();
    page->addWidget(m_ctlStatus);
    setupColumns();
    setupTabOrder();
}

void CSampleTransferPage::setupStatusLine() {
    // What just happened: the end of a batch, files that could not be read, a waiting sampler.
    m_ctlStatus = new QLabel(this);
    m_ctlStatus->setObjectName(QStringLiteral("ctlStatus"));
    m_ctlStatus->setTextFormat(Qt::PlainText);
    m_ctlStatus->setMinimumWidth(1);
    // One line, whatever comes: a long note is cut at the window's edge, its tooltip holds all of it.
    m_ctlStatus->setWordWrap(false);
    m_ctlStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_ctlStatus->setFixedHeight(m_ctlStatus->fontMetrics().height() + 2);
    m_ctlStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void CSampleTransferPage::setupConnections() {
    m_model.m_onStatus = [this] {
        // One line that never re-lays out the page: the first line of the text; all of it in the tooltip.
        const QString text = QString::fromStdString(m_model.Status());
        m_ctlStatus->setText(text.section(QLatin1Char('\n'), 0, 0));
        m_ctlStatus->setToolTip(text);
    };
    m_model.m_onHistory = [this] {
        UpdateUndoActions();
        emit unsavedWorkChanged();
    };
    connect(m_grpSend, &CSendGroup::transferClicked, this, &CSampleTransferPage::OnTransfer);
    connect(m_grpSend, &CSendGroup::cancelClicked, this, &CSampleTransferPage::OnCancelTransfer);
    connect(m_btnOpenFiles, &QPushButton::clicked, this, &CSampleTransferPage::OnOpenFiles);
    connect(m_btnOpenFolder, &QPushButton::clicked, this, &CSampleTransferPage::OnOpenFolder);
    connect(m_grpAllocate, &CRootNoteGroup::renumberClicked, this, &CSampleTransferPage::OnRenumber);
    connect(m_grpAllocate, &CRootNoteGroup::resetAllClicked, this, &CSampleTransferPage::OnResetAll);
    connect(m_grpAllocate, &CRootNoteGroup::countModeChanged, this, [this](bool white) {
        m_model.SetWhiteKeys(white);
        ApplyControls();
    });
    connect(m_grpSort, &CSortGroup::sortClicked, this, &CSampleTransferPage::OnSortSamples);
    connect(m_grpErase, &CEraseGroup::eraseRowClicked, this, &CSampleTransferPage::OnEraseNr);
    connect(m_grpErase, &CEraseGroup::eraseInvalidClicked, this, &CSampleTransferPage::OnEraseInvalid);
    connect(m_grpErase, &CEraseGroup::eraseAllClicked, this, &CSampleTransferPage::OnEraseAll);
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
    setupUndo();
    // Esc stops a running batch as Cancel does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (IsTransferRunning() || Numbering()->IsResolving()) OnCancelTransfer();
    });
    connect(Numbering(), &CTransferNumbering::lookupStatus, this, &CSampleTransferPage::SetStatus);
}

void CSampleTransferPage::InitPage() {
    m_grpAllocate->InitFields();
    m_ctlKeyHint->clear();
    m_grpSort->ChooseKey(SortKey::Name);
    m_model.List().UpdateCounts(true);
    m_listSamples->AddEditableColumn(2, 0, 127, true, 3);
    m_listSamples->AddEditableColumn(1, 0, 0, false, 16);
    m_listSamples->Initialize(0x01, this);
    ApplyControls();
    m_listSamples->setFocus(Qt::OtherFocusReason);
}

CTransferNumbering* CSampleTransferPage::Numbering() const {
    return m_grpSend->Numbering();
}

void CSampleTransferPage::SetWork(PageWork work) {
    if (work != PageWork::None) m_listSamples->EndEdit(true);
    m_model.SetWork(work);
    ApplyControls();
}

void CSampleTransferPage::ApplyControls() {
    const PageControls c = m_model.Controls();
    m_listSamples->setEnabled(c.list);
    m_btnOpenFiles->setEnabled(c.intake);
    m_btnOpenFolder->setEnabled(c.intake);
    for (QWidget* w : {m_btnAutoTune, m_btnAutoMap})
        w->setEnabled(c.tools);
    m_grpAllocate->Enable(c.tools, c.stepField);
    m_grpSort->Enable(c.tools);
    m_grpErase->Enable(c.tools, c.eraseRow);
    m_grpSend->Enable(c.tools);
    m_grpSend->EnableTransfer(c.transfer);
    UpdateRangeChoice();
}

// --- The commands: each a step of the model ---

void CSampleTransferPage::Step(const std::function<void()>& step) {
    m_listSamples->EndEdit(true);
    step();
}

void CSampleTransferPage::OnRenumber() {
    Step([&] {
        m_model.Renumber(m_grpAllocate->StartNote(), m_grpAllocate->Step(), m_grpAllocate->WhiteKeys());
    });
}
void CSampleTransferPage::OnResetAll() {
    Step([&] { m_model.ResetAll(m_grpAllocate->ResetNote()); });
}
void CSampleTransferPage::OnSortSamples() {
    Step([&] { m_model.Sort(m_grpSort->Radios()); });
}
void CSampleTransferPage::OnEraseNr() {
    Step([&] { m_model.EraseRow(); });
}
void CSampleTransferPage::OnEraseInvalid() {
    Step([&] { m_model.EraseInvalid(); });
}
void CSampleTransferPage::OnAutoMap() {
    Step([&] { m_model.AutoMap(); });
}

void CSampleTransferPage::OnEraseAll() {
    m_listSamples->EndEdit(true);
    if (m_model.EraseAllAsks() && m_pApp &&
        m_pApp->MessageBox().Show(
            this, QMessageBox::Question,
            QStringLiteral("Erase all %1 sample(s) from the list?\n\n%2 of them were edited (names, keys or "
                           "tuning). Edit > Undo brings them back.")
                .arg(m_model.Entries().size())
                .arg(m_model.EditedCount()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        m_model.EraseAllDeclined();
        return;
    }
    m_model.EraseAll();
}

void CSampleTransferPage::OnAutoTune() {
    m_listSamples->EndEdit(true);
    m_tuneBefore = m_model.Entries();
    auto* dialog = new CAutoTuneDialog(m_model.List(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted) return;
        m_model.AutoTuned(m_tuneBefore, dialog->Summary());
        m_tuneBefore.clear();
    });
    dialog->open();
}

// --- Undo ---

void CSampleTransferPage::setupUndo() {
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
}

void CSampleTransferPage::OnUndo() {
    if (IsTransferRunning() || !m_listSamples->isEnabled() || !m_model.History().CanUndo()) return;
    m_listSamples->EndEdit(true);
    m_model.Undo();
}

void CSampleTransferPage::OnRedo() {
    if (IsTransferRunning() || !m_listSamples->isEnabled() || !m_model.History().CanRedo()) return;
    m_listSamples->EndEdit(true);
    m_model.Redo();
}

void CSampleTransferPage::UpdateUndoActions() {
    if (!m_actUndo) return;
    // Only while the list can be seen and changed: Ctrl+Z on another page must not change it unseen.
    const PageControls c = m_model.Controls();
    const bool free = isVisible() && !IsTransferRunning() && m_listSamples->isEnabled();
    const CListHistory& history = m_model.History();
    m_actUndo->setEnabled(free && c.undo);
    m_actRedo->setEnabled(free && c.redo);
    m_actUndo->setText(history.CanUndo() ? "&Undo " + QString::fromStdString(history.UndoName())
                                         : QStringLiteral("&Undo"));
    m_actRedo->setText(history.CanRedo() ? "&Redo " + QString::fromStdString(history.RedoName())
                                         : QStringLiteral("&Redo"));
}

void CSampleTransferPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_model.SetVisible(true);
    if (m_bPicturesStale) RefreshPictures();
    UpdateUndoActions();
}

void CSampleTransferPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model.SetVisible(false);
    UpdateUndoActions();
}
