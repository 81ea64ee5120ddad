#include "ui/pages/transfer/CSendGroup.h"

#include <algorithm>
#include <climits>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "transfer/ITransferObserver.h"
#include "ui/app/ProgressCaptions.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/pages/transfer/PageWidgets.h"
#include "ui/pages/transfer/TransferCaptions.h"

CSendGroup::CSendGroup(CKestrovaApp* app, QWidget* parent) : QWidget(parent), m_pApp(app) {
    setObjectName(QStringLiteral("sendGroup"));
    setupUi();
    connect(m_btnTransfer, &QPushButton::clicked, this, &CSendGroup::transferClicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSendGroup::cancelClicked);
}

void CSendGroup::setupUi() {
    m_pNumbering = new CTransferNumbering(m_pApp, this);
    m_btnTransfer = MakeButton(this, "btnTransfer", QStringLiteral("Transfer 4 Sample(s) to Yamaha A5000"));
    // Not a default button: on a page that only draws the focus outline for it all the time, so the
    // focus could not be seen on it. The bold caption keeps it the main button.
    QFont bold = m_btnTransfer->font();
    bold.setBold(true);
    m_btnTransfer->setFont(bold);
    m_btnTransfer->setProperty("mnemonicBefore", QStringLiteral("Transfer"));
    m_btnTransfer->setMinimumHeight(38);
    m_ctlPacketProgress = new QProgressBar(this);
    m_ctlPacketProgress->setObjectName(QStringLiteral("ctlPacketProgress"));
    m_ctlTotalProgress = new QProgressBar(this);
    m_ctlTotalProgress->setObjectName(QStringLiteral("ctlTotalProgress"));
    for (QProgressBar* bar : {m_ctlPacketProgress, m_ctlTotalProgress}) {
        bar->setTextVisible(false);
        bar->setFixedHeight(15);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setEnabled(false);
        bar->hide();
    }
    m_ctlPacketLabel = new QLabel(QStringLiteral("Paket:"), this);
    m_ctlPacketLabel->setObjectName(QStringLiteral("ctlPacketLabel"));
    m_ctlTotalLabel = new QLabel(QStringLiteral("Total:"), this);
    m_ctlTotalLabel->setObjectName(QStringLiteral("ctlTotalLabel"));
    for (QLabel* label : {m_ctlPacketLabel, m_ctlTotalLabel}) {
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Packet: 00000/00000")) +
                               6);
        label->hide();
    }
    // Cancel shows only while the batch runs, when Erase Nr (the other N) is locked. A red round button
    // with a white cross, drawn for every size and scale.
    m_btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Ca&ncel"));
    m_btnCancel->setIcon(QIcon(QStringLiteral(":/icons/state-red.svg")));
    m_btnCancel->setIconSize(QSize(24, 24));
    m_btnCancel->setFlat(true);
    m_btnCancel->setMinimumHeight(38);
    m_btnCancel->hide();

    // After the transfer, each sample's key range, root and fine tune by MIDI, read back.
    m_chkSetRanges = new QCheckBox(QStringLiteral("Set ke&y ranges"), this);
    m_chkSetRanges->setObjectName(QStringLiteral("chkSetRanges"));
    m_ctlRangesNote = new QLabel(this);
    m_ctlRangesNote->setObjectName(QStringLiteral("ctlRangesNote"));
    m_ctlRangesNote->setTextFormat(Qt::PlainText);
    // Two lines whatever it says: a new note never moves the controls around it.
    m_ctlRangesNote->setWordWrap(true);
    m_ctlRangesNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_ctlRangesNote->setFixedHeight(2 * m_ctlRangesNote->fontMetrics().lineSpacing());
    m_ctlRangesNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* rangesRow = new QHBoxLayout;
    rangesRow->setSpacing(8);
    rangesRow->addWidget(m_chkSetRanges);
    rangesRow->addWidget(m_ctlRangesNote, 1);

    auto* bars = new QGridLayout;
    bars->setHorizontalSpacing(8);
    bars->setVerticalSpacing(3);
    bars->addWidget(m_btnTransfer, 0, 0, 2, 3);
    bars->addWidget(m_ctlPacketProgress, 0, 0);
    bars->addWidget(m_ctlTotalProgress, 1, 0);
    bars->addWidget(m_ctlPacketLabel, 0, 1);
    bars->addWidget(m_ctlTotalLabel, 1, 1);
    bars->addWidget(m_btnCancel, 0, 2, 2, 1);
    bars->setColumnStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_pNumbering);
    layout->addLayout(rangesRow);
    layout->addLayout(bars);
}

void CSendGroup::ShowCounts(const ListCounts& counts) {
    SetCaption(m_btnTransfer, TransferCaption(counts));
}

void CSendGroup::EnableTransfer(bool enabled) {
    m_btnTransfer->setEnabled(enabled);
}

bool CSendGroup::SetRangesChecked() const {
    return m_chkSetRanges->isChecked();
}

void CSendGroup::EnableSetRanges(bool enabled, bool possible) {
    m_chkSetRanges->setEnabled(enabled && possible);
    // What cannot be done does not look chosen.
    if (!possible) m_chkSetRanges->setChecked(false);
}

void CSendGroup::ShowRangesNote(const QString& text) {
    m_ctlRangesNote->setText(text);
}

void CSendGroup::Enable(bool tools) {
    m_pNumbering->setEnabled(tools);
}

bool CSendGroup::ShowsTransfer() const {
    return m_btnTransfer->isVisible();
}

void CSendGroup::ShowProgressControls(bool shown) {
    m_btnTransfer->setVisible(!shown);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnCancel, m_ctlPacketLabel, m_ctlTotalLabel,
                                                      m_ctlPacketProgress, m_ctlTotalProgress})
        w->setVisible(shown);
    for (QProgressBar* bar : {m_ctlPacketProgress, m_ctlTotalProgress}) {
        bar->setEnabled(shown);
        bar->setTextVisible(shown);
        bar->setFormat(QString());
    }
    if (shown) m_btnCancel->setFocus(Qt::OtherFocusReason);
}

void CSendGroup::ShowSending() {
    m_ctlTotalProgress->setRange(0, 0);
    ShowProgressControls(true);
}

void CSendGroup::ShowLookingForLastSample() {
    ShowProgressControls(true);
    m_ctlTotalLabel->setText(QStringLiteral("Reading what the sampler holds ..."));
    m_ctlPacketLabel->setText(QString());
    m_ctlTotalProgress->setRange(0, 0);
    m_ctlPacketProgress->setRange(0, 0);
}

void CSendGroup::ShowSettingRanges() {
    m_ctlTotalLabel->setText(QStringLiteral("Setting key ranges ..."));
    m_ctlPacketLabel->setText(QString());
    for (QProgressBar* bar : {m_ctlPacketProgress, m_ctlTotalProgress}) {
        bar->setRange(0, 0);
        bar->setFormat(QString());
    }
}

void CSendGroup::ShowProgress(const TransferProgress& p) {
    const OperationProgress& op = p.progress;
    if (p.packetKnown)
        m_ctlPacketLabel->setText(QString::fromStdString(PacketCaption(p.packetNumber, op.packetCount)));
    m_ctlTotalLabel->setText(QString::fromStdString(TotalCaption(p.samplesDone, op.itemCount)));
    // A progress bar stops at its end; the count of packets is only the sampler's estimate.
    m_ctlPacketProgress->setRange(0, std::max(op.packetCount, 0));
    m_ctlPacketProgress->setValue(std::min(p.packetPos, m_ctlPacketProgress->maximum()));
    // The whole bar is the bytes of the batch, so a long sample moves it as long as it takes; in
    // kilobytes, which a bar's int holds for any sampler's memory.
    if (op.bytesTotal > 0) {
        const int total = int(std::min<uint64_t>((op.bytesTotal + 1023) / 1024, INT32_MAX));
        m_ctlTotalProgress->setRange(0, total);
        m_ctlTotalProgress->setValue(op.bytesDone >= op.bytesTotal ? total : int(op.bytesDone / 1024));
    } else {
        m_ctlTotalProgress->setRange(0, std::max(op.itemCount, 0));
        m_ctlTotalProgress->setValue(std::min(p.samplesDone, m_ctlTotalProgress->maximum()));
    }
    m_ctlPacketProgress->setFormat(RateCaption(op));
    m_ctlTotalProgress->setFormat(TimeLeftCaption(op));
}

void CSendGroup::ShowSamplerBusy() {
    m_ctlPacketProgress->setFormat(QStringLiteral("Sampler busy (Wait)"));
}

std::vector<QWidget*> CSendGroup::FocusChain() const {
    // Where the samples go is chosen before Transfer is reached.
    std::vector<QWidget*> chain;
    for (QWidget* w : m_pNumbering->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
    chain.push_back(m_chkSetRanges);
    chain.push_back(m_btnTransfer);
    chain.push_back(m_btnCancel);
    return chain;
}
