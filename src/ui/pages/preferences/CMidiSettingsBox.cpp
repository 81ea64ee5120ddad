#include "ui/pages/preferences/CMidiSettingsBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

CMidiSettingsBox::CMidiSettingsBox(QWidget* parent) : QGroupBox("MIDI", parent) {
    setObjectName("midiGroup");
    auto* grid = new QGridLayout(this);
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName("midiPortCombo");
    m_pPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pPort->setMinimumContentsLength(8);
    m_pPort->setToolTip("The port whose MIDI out goes to the sampler's MIDI in (and its MIDI in to the "
                        "sampler's MIDI out): it carries the key ranges when SCSI does not");
    auto* portLabel = new QLabel("MIDI &port:", this);
    portLabel->setBuddy(m_pPort);
    m_pRefresh = new QPushButton("&Look again", this);
    m_pRefresh->setObjectName("midiRefreshButton");
    m_pRefresh->setToolTip("List the MIDI ports again (after plugging in a MIDI interface)");
    m_pDevice = new QSpinBox(this);
    m_pDevice->setObjectName("midiDeviceSpin");
    m_pDevice->setRange(0, kMidiDeviceMax);
    m_pDevice->setToolTip("The sampler's MIDI device number as its SysEx messages carry it, 0 to 15; the "
                          "sampler's setting 1 is taken as 0");
    auto* deviceLabel = new QLabel("&Device number:", this);
    deviceLabel->setBuddy(m_pDevice);
    m_pFind = new QPushButton("&Find", this);
    m_pFind->setObjectName("midiFindButton");
    m_pFind->setToolTip("Ask the port who is there (identity request; nothing on the sampler changes). An "
                        "A3000, A4000 or A5000 that answers becomes the sampler \"on MIDI\": the transfer "
                        "page then sends by MIDI Sample Dump, without SCSI.");
    m_pFound = new QLabel(this);
    m_pFound->setObjectName("midiSamplerFound");
    m_pFound->setWordWrap(true);
    m_pFound->setTextFormat(Qt::PlainText);
    m_pFound->hide();
    m_pHint = new QLabel(this);
    m_pHint->setObjectName("midiPortHint");
    m_pHint->setWordWrap(true);
    m_pHint->setTextFormat(Qt::PlainText);
    grid->addWidget(portLabel, 0, 0);
    grid->addWidget(m_pPort, 0, 1);
    grid->addWidget(m_pRefresh, 0, 2);
    grid->addWidget(deviceLabel, 1, 0);
    grid->addWidget(m_pDevice, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_pFind, 1, 2);
    grid->addWidget(m_pFound, 2, 0, 1, 3);
    grid->addWidget(m_pHint, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto changed = [this] {
        ShowHint();
        emit choiceChanged(Choice());
    };
    connect(m_pPort, &QComboBox::currentIndexChanged, this, changed);
    connect(m_pDevice, &QSpinBox::valueChanged, this, changed);
    connect(m_pRefresh, &QPushButton::clicked, this, &CMidiSettingsBox::refreshClicked);
    connect(m_pFind, &QPushButton::clicked, this, &CMidiSettingsBox::findClicked);
}

void CMidiSettingsBox::ShowSamplerFound(const QString& text) {
    m_pFound->setText(text);
    m_pFound->setVisible(!text.isEmpty());
}

void CMidiSettingsBox::SetPorts(const std::vector<MidiPortInfo>& ports, const std::string& discoveryError,
                                const MidiPortChoice& choice) {
    const QSignalBlocker a(m_pPort), b(m_pDevice);
    m_ports = ports;
    m_discoveryError = discoveryError;
    m_pPort->clear();
    m_pPort->addItem("None", QString());
    bool listed = choice.port.empty();
    for (const auto& p : ports) {
        QString text = QString::fromStdString(p.id);
        if (!p.name.empty()) text += "  " + QString::fromStdString(p.name);
        if (!p.accessible) text += " (cannot be opened)";
        m_pPort->addItem(text, QString::fromStdString(p.id));
        listed = listed || p.id == choice.port;
    }
    // Unplugged for now: still the user's choice, and said so.
    if (!listed)
        m_pPort->addItem(QString::fromStdString(choice.port) + " (not there now)",
                         QString::fromStdString(choice.port));
    m_pPort->setCurrentIndex(std::max(0, m_pPort->findData(QString::fromStdString(choice.port))));
    m_pDevice->setValue(choice.device);
    ShowHint();
}

MidiPortChoice CMidiSettingsBox::Choice() const {
    MidiPortChoice choice;
    choice.port = m_pPort->currentData().toString().toStdString();
    choice.device = m_pDevice->value();
    return choice;
}

void CMidiSettingsBox::ShowHint() {
    const std::string chosen = Choice().port;
    m_pFind->setEnabled(!chosen.empty());
    QString hint;
    for (const auto& p : m_ports)
        if (p.id == chosen && !p.accessible) hint = QString::fromStdString(p.accessError);
    if (hint.isEmpty() && m_ports.empty())
        hint = m_discoveryError.empty()
                   ? QString("No MIDI port was found.")
                   : "No MIDI port was found: " + QString::fromStdString(m_discoveryError);
    if (hint.isEmpty())
        hint = chosen.empty()
                   ? QString("Key ranges go over SCSI where the sampler takes MIDI there; choose a "
                             "port for when it does not.")
                   : QString("Key ranges go over SCSI where the sampler takes MIDI there, else over "
                             "this port.");
    m_pHint->setText(hint);
}
