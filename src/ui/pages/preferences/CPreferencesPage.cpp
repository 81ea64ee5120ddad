#include "ui/pages/preferences/CPreferencesPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include "scsi/CScsiPort.h"
#include "settings/PacketPauseSetting.h"
#include "settings/qt/CQtSettingsStore.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/DesktopOpener.h"
#include "ui/app/MessageBoxes.h"
#include "ui/dialogs/CProbeDialog.h"
#include "ui/pages/preferences/CConversionSettingsBox.h"
#include "ui/pages/preferences/CMidiSettingsBox.h"
#include "ui/pages/preferences/ConversionSettings.h"
#include "ui/pages/preferences/DeviceGroup.h"
#include "ui/pages/preferences/PreferencesPictures.h"
#include "ui/pages/preferences/SearchAdvice.h"
#include "ui/pages/transfer/FileIntake.h"
#include "ui/widgets/CStaticLink.h"

CPreferencesPage::CPreferencesPage(CKestrovaApp* app, QWidget* parent) : QWidget(parent), m_pApp(app) {
    setupUi();
    setupConnections();
    m_pSearch = std::make_unique<CSamplerSearch>(*app, app->Settings(), *this);
    if (app->Options().searchPause) m_pSearch->m_sleep = app->Options().searchPause;
    m_pSearch->LoadRemembered();
    ShowDevices();
    ShowMidiPorts();
}

// Members are destroyed only after this body, so m_pSearch still exists while the job comes to its
// end.
CPreferencesPage::~CPreferencesPage() {
    // The search still uses the port and the settings; let it end before they go.
    m_worker.CancelAndWait();
}

void CPreferencesPage::setupUi() {
    setObjectName("preferencesPage");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(setupFindGroup());
    setupTransferSettings(layout);
    layout->addWidget(setupDeviceGroup());
    layout->addWidget(setupModelGroup());
    layout->addStretch(1);
}

QGroupBox* CPreferencesPage::setupFindGroup() {
    auto* findGroup = new QGroupBox("Find Sampler", this);
    auto* findLayout = new QVBoxLayout(findGroup);
    m_pProgress = new QProgressBar(findGroup);
    m_pProgress->setObjectName("searchProgress");
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);
    m_pProgress->setFixedHeight(16);
    m_pSearchButton = new QPushButton("Search SCSI for Yamaha A3000/A4000/A5000 Sampler", findGroup);
    m_pSearchButton->setObjectName("searchButton");
    m_pSearchButton->setMinimumHeight(30);
    m_pSearchButton->setToolTip("Hold Ctrl while clicking to also write the list of every SCSI device.");
    m_pSearchButton->installEventFilter(this);

    m_pAdviceLabel = new QLabel(findGroup);
    m_pAdviceLabel->setObjectName("adviceLabel");
    m_pAdviceLabel->setTextFormat(Qt::PlainText);
    m_pAdviceLabel->setWordWrap(true);
    ApplyAdviceColour();
    m_pAdviceLabel->hide();

    findLayout->addWidget(m_pProgress);
    findLayout->addWidget(m_pSearchButton);
    findLayout->addLayout(setupStateRow(findGroup));
    findLayout->addWidget(m_pAdviceLabel);
    return findGroup;
}

QHBoxLayout* CPreferencesPage::setupStateRow(QGroupBox* findGroup) {
    auto* stateRow = new QHBoxLayout;
    m_pStateIcon = new QLabel(findGroup);
    m_pStateIcon->setObjectName("stateIcon");
    m_pStateIcon->setFixedSize(kStateIconSize, kStateIconSize);
    SetPicture(m_pStateIcon, kRedIcon, QSize(kStateIconSize, kStateIconSize));
    m_pModelLabel = new CStaticLink("No Sampler", findGroup);
    m_pModelLabel->setObjectName("modelLabel");
    m_pModelLabel->SetBold(true);
    m_pModelLabel->SetPointSize(10);
    m_pModelLabel->setMinimumWidth(110);
    m_pDetectionLabel = new QLabel("Last Successful Detection:\nNone", findGroup);
    m_pDetectionLabel->setObjectName("detectionLabel");
    m_pDetectionLabel->setTextFormat(Qt::PlainText);
    m_pDetectionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stateRow->addWidget(m_pStateIcon);
    stateRow->addSpacing(6);
    stateRow->addWidget(m_pModelLabel);
    stateRow->addSpacing(12);
    stateRow->addWidget(m_pDetectionLabel, 1);
    // Measures how the sampler answers, for a report an owner can send; enabled once it is found.
    m_pProbeButton = new QPushButton("&Test the sampler", findGroup);
    m_pProbeButton->setObjectName("probeButton");
    m_pProbeButton->setToolTip("Ask the sampler what no document settles (nothing on it changes) and show a "
                               "report to attach to a bug report.");
    m_pProbeButton->setEnabled(false);
    stateRow->addWidget(m_pProbeButton, 0, Qt::AlignVCenter);

    return stateRow;
}

void CPreferencesPage::setupTransferSettings(QVBoxLayout* layout) {
    // The fix is always applied; the box only says so.
    m_pFixCheck = new QCheckBox(
        "Fix Ax000 SMDI Bug: Last 4 samples not transmitted if whole range is not looped.", this);
    m_pFixCheck->setObjectName("fixCheckBox");
    m_pFixCheck->setChecked(true);
    m_pFixCheck->setEnabled(false);
    layout->addWidget(m_pFixCheck);

    // The host's pause after each Data Packet; 0 lets the sampler alone set the pace.
    auto* pauseRow = new QHBoxLayout;
    auto* pauseLabel = new QLabel("Pause between packets:", this);
    m_pPacketPause = new QSpinBox(this);
    m_pPacketPause->setObjectName("packetPauseSpin");
    m_pPacketPause->setRange(0, kPacketPauseMax);
    m_pPacketPause->setSuffix(" ms");
    m_pPacketPause->setValue(m_pApp->PacketPause());
    m_pPacketPause->setToolTip(
        "Time the sampler gets after each data packet before its answer is fetched (default 10 ms). "
        "0 sends the next packet as soon as the sampler has answered; raise it for old firmware or a "
        "slow SCSI adapter.");
    pauseLabel->setBuddy(m_pPacketPause);
    pauseRow->addWidget(pauseLabel);
    pauseRow->addWidget(m_pPacketPause);
    pauseRow->addStretch(1);
    layout->addLayout(pauseRow);
    auto* conversion = new CConversionSettingsBox(this);
    if (m_pApp) conversion->SetSettings(LoadConvertSettings(m_pApp->QtSettings()));
    connect(conversion, &CConversionSettingsBox::settingsChanged, this,
            [this](const ConvertSettings& settings) {
                if (m_pApp) SaveConvertSettings(m_pApp->QtSettings(), settings);
                SetIntakeTakesAudioFiles(settings.m_bEnabled);
            });
    // Side by side: the page fits a small screen.
    m_pMidiBox = new CMidiSettingsBox(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(conversion, 1);
    boxes->addWidget(m_pMidiBox, 1);
    layout->addLayout(boxes);
}

QGroupBox* CPreferencesPage::setupDeviceGroup() {
    m_pDeviceGroup = new QGroupBox(ThisDeviceGroup().title, this);
    m_pDeviceGroup->setObjectName("deviceGroup");
    auto* deviceLayout = new QVBoxLayout(m_pDeviceGroup);
    m_pXpHint = new QLabel("Windows Xp: Make sure you see an \"ACTIVATED\" Ax000", m_pDeviceGroup);
    m_pXpHint->setObjectName("xpHint");
    m_pVistaHint = new QLabel("Windows Vista: Make sure you see a \"DEACTIVATED\" Ax000", m_pDeviceGroup);
    m_pVistaHint->setObjectName("vistaHint");
    m_pDeviceHint = new QLabel(m_pDeviceGroup);
    m_pDeviceHint->setObjectName("deviceHint");
    m_pDeviceHint->setWordWrap(true);
    m_pDeviceHint->hide();
    m_pDeviceList = new CStaticLink(m_pDeviceGroup);
    m_pDeviceList->setObjectName("deviceList");
    m_pDeviceList->setTextFormat(Qt::PlainText);
    m_pDeviceList->setWordWrap(true);
    m_pDeviceList->setFrameShape(QFrame::StyledPanel);
    m_pDeviceList->setFrameShadow(QFrame::Sunken);
    m_pDeviceList->setMargin(4);
    m_pDeviceList->setAutoFillBackground(true);
    m_pDeviceList->setBackgroundRole(QPalette::Base);
    m_pDeviceList->SetHandCursor(true);
    m_pDeviceList->setToolTip(
        "Click to open the list of every SCSI device (written by a search with Ctrl held).");
    deviceLayout->addWidget(m_pXpHint);
    deviceLayout->addWidget(m_pVistaHint);
    deviceLayout->addWidget(m_pDeviceHint);
    deviceLayout->addWidget(m_pDeviceList);
    if (!ThisDeviceGroup().listsNodes) {
        m_pDeviceHint->hide();
        m_pDeviceList->setText("Open the Device Manager");
    } else {
        // The Windows Device Manager has no meaning here; the group lists the SCSI generic nodes instead.
        m_pXpHint->hide();
        m_pVistaHint->hide();
    }
    return m_pDeviceGroup;
}

QGroupBox* CPreferencesPage::setupModelGroup() {
    m_pModelGroup = new QGroupBox("Ax000", this);
    m_pModelGroup->setObjectName("modelGroup");
    auto* modelLayout = new QVBoxLayout(m_pModelGroup);
    auto* bulkHint = new QLabel("Make sure Bulk Protect is \"Off\"", m_pModelGroup);
    m_pBulkPicture = new QLabel(m_pModelGroup);
    m_pBulkPicture->setObjectName("bulkProtectPicture");
    SetPicture(m_pBulkPicture, kSmallModelPicture, kModelPictureSize);
    modelLayout->addWidget(bulkHint);
    modelLayout->addWidget(m_pBulkPicture);
    return m_pModelGroup;
}

void CPreferencesPage::setupConnections() {
    connect(m_pSearchButton, &QPushButton::clicked, this, [this] {
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers() | m_clickModifiers;
        m_clickModifiers = Qt::NoModifier;
        OnSearch(held.testFlag(Qt::ControlModifier));
    });
    connect(m_pDeviceList, &CStaticLink::clicked, this, &CPreferencesPage::OnOpenDeviceListing);
    connect(m_pProbeButton, &QPushButton::clicked, this, &CPreferencesPage::OnProbe);
    connect(m_pPacketPause, &QSpinBox::valueChanged, this, [this](int ms) { m_pApp->SetPacketPause(ms); });
    connect(m_pMidiBox, &CMidiSettingsBox::choiceChanged, this, &CPreferencesPage::OnMidiChoice);
    connect(m_pMidiBox, &CMidiSettingsBox::refreshClicked, this, &CPreferencesPage::ShowMidiPorts);
    connect(m_pMidiBox, &CMidiSettingsBox::findClicked, this, &CPreferencesPage::OnFindOnMidi);
}

// The button's click signal does not carry the modifiers; take them from the mouse event.
bool CPreferencesPage::eventFilter(QObject* watched, QEvent* event) {
    // The type test also makes the cast valid: mouse and key events are both QInputEvents.
    if (watched == m_pSearchButton &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::KeyPress))
        m_clickModifiers = static_cast<QInputEvent*>(event)->modifiers();
    // The base returns false, so the button still gets the event and clicks as usual.
    return QWidget::eventFilter(watched, event);
}

// The listing lies beside the settings file: /cfg/app.ini gives /cfg/DeviceNames.txt. OnSearch
// hands this path to the app and OnOpenDeviceListing looks for the file there, so both must take
// it from here.
QString CPreferencesPage::ListingPath() const {
    const QString settingsFile = m_pApp->QtSettingsFileName();
    QDir dir = QFileInfo(settingsFile).absoluteDir();
    return dir.filePath("DeviceNames.txt");
}

void CPreferencesPage::OnSearch(bool ctrlHeld) {
    if (m_bSearching) return;
    m_bSearching = true;
    m_bSearchAllowsSwitch = false;
    m_pSearchButton->setEnabled(false);
    m_pProbeButton->setEnabled(false);
    // The search thread writes the settings: the pause and the MIDI port wait until it is done.
    m_pPacketPause->setEnabled(false);
    m_pMidiBox->setEnabled(false);
    // A new search may find another sampler: whether it takes MIDI over SCSI is asked again, and the
    // sampler on MIDI is no longer the chosen one.
    m_pApp->SetSmdiMidi(SmdiMidiTaken::Untried);
    ForgetMidiSampler();
    m_pAdviceLabel->hide();
    // Another page must not reach the port while the search replaces it.
    m_pApp->SetAllowSwitch(false);
    const QString listing = ListingPath();
    if (ctrlHeld) QDir().mkpath(QFileInfo(listing).absolutePath());
    m_pApp->SetListingPath(listing.toStdString());
    auto outcome = std::make_shared<SearchOutcome>();
    m_worker.Run([this, ctrlHeld, outcome] { *outcome = m_pSearch->OnSearch(ctrlHeld); },
                 [this, outcome] { OnSearchFinished(*outcome); });
}

void CPreferencesPage::OnProbe() {
    if (m_bSearching) return;
    // Modal: no batch or memory operation may talk to the sampler while the probe does.
    auto* dialog = new CProbeDialog(m_pApp, *m_pSearch, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->open();
    dialog->Start();
}

void CPreferencesPage::OnSearchFinished(const SearchOutcome& outcome) {
    m_lastOutcome = outcome;
    m_bSearching = false;
    m_pSearchButton->setEnabled(true);
    m_pPacketPause->setEnabled(true);
    m_pMidiBox->setEnabled(true);
    m_pProbeButton->setEnabled(outcome.model > 0);
    CScsiPort* port = m_pApp->GetScsiPort();
    // Only a sampler identified now opens the other pages: after a failed search the port points at no
    // device, so the transfer page would have nothing to send to.
    m_pApp->SetAllowSwitch(outcome.model > 0 && m_bSearchAllowsSwitch);
    if (outcome.model == 0) {
        const std::optional<SetupReport> setup = m_pApp->CheckSetup();
        ShowAdvice(outcome.inUse.empty() ? FailedSearchAdvice(port, setup ? &*setup : nullptr)
                                         : QString::fromStdString(outcome.inUse) + ".");
    }
    ShowDevices();
    std::string settingsError;
    if (outcome.model > 0 && !m_pApp->Settings().Sync(settingsError))
        m_pApp->MessageBox().Show(
            this, QMessageBox::Warning,
            "The sampler was found, but it could not be remembered for the next start: " +
                QString::fromStdString(settingsError) + ".");
    if (outcome.listed && port) {
        if (port->m_strListingError.empty())
            OpenListing(QString::fromStdString(port->m_strListingPath));
        else
            m_pApp->MessageBox().Show(
                this, QMessageBox::Warning,
                "The device listing could not be written: " +
                    QString::fromStdString(port->m_strListingError) +
                    "\nCheck that the folder is writable, then search again with Ctrl held.");
    }
    emit searchFinished(outcome.model);
}

// Tries three things in turn: the device manager, where the platform's group names one; a listing
// left by an earlier search; and, with neither, a message on how to make one.
void CPreferencesPage::OnOpenDeviceListing() {
    if (const char* manager = ThisDeviceGroup().managerUrl) {
        // Despite the name managerUrl, the value is used as a file path, which fromLocalFile turns
        // into a URL.
        m_pApp->DesktopOpener().Open(QUrl::fromLocalFile(manager));
        return;
    }
    const QString path = ListingPath();
    if (QFileInfo::exists(path)) {
        OpenListing(path);
        return;
    }
    m_pApp->MessageBox().Show(
        this, QMessageBox::Information,
        "There is no device listing yet. Hold Ctrl while pressing the search button: the "
        "search then writes every SCSI device it questions into " +
            path + " and opens it.");
}

void CPreferencesPage::OpenListing(const QString& path) {
    if (m_pApp->DesktopOpener().Open(QUrl::fromLocalFile(path))) return;
    m_pApp->MessageBox().Show(this, QMessageBox::Information,
                              "No text viewer could be started for the device listing. Open this file with "
                              "a text editor:\n" +
                                  path);
}

void CPreferencesPage::ShowAdvice(const QString& text) {
    m_pAdviceLabel->setText(text);
    // An empty text hides the label, which then takes no room in the layout.
    m_pAdviceLabel->setVisible(!text.isEmpty());
}

void CPreferencesPage::ShowDevices() {
    if (!ThisDeviceGroup().listsNodes) return; // the group opens the Device Manager instead
    CScsiPort* port = m_pApp->GetScsiPort();
    // Owns the temporary port until the method returns; `port` may point into it and must not be
    // kept beyond that. The text is built from it before then.
    std::unique_ptr<CScsiPort> scanned;
    if (port == nullptr) {
        // Before the first search: a scan of our own only lists the nodes, it sends no command.
        scanned = std::make_unique<CScsiPort>(m_pApp->CreateDriver());
        scanned->Rescan(0);
        port = scanned.get();
    }
    m_pDeviceList->setText(DeviceLines(*port).join('\n'));
}

void CPreferencesPage::ShowNotVerified(bool samplerGone) {
    m_pSearch->ShowNotVerified();
    // Called from the transfer: the sampler was identified, then stopped answering.
    if (samplerGone && !m_bSearching) ShowAdvice(VanishedSamplerAdvice());
}

void CPreferencesPage::ApplyAdviceColour() {
    // A palette change can arrive before setupUi has made the label.
    if (!m_pAdviceLabel) return;
    // A dark red on a light window, a light red on a dark one.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // Starts from the label's own palette, so that only its text colour changes.
    QPalette pal = m_pAdviceLabel->palette();
    pal.setColor(QPalette::WindowText, dark ? QColor(255, 130, 120) : QColor(160, 16, 16));
    m_pAdviceLabel->setPalette(pal);
}

void CPreferencesPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // This does not loop: setting the label's palette sends the change event to the label, not to
    // this page.
    if (event->type() == QEvent::PaletteChange) ApplyAdviceColour();
}
