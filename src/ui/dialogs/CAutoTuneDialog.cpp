#include "ui/dialogs/CAutoTuneDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "pitch/AutoTune.h"
#include "samples/CSampleList.h"

CAutoTuneDialog::CAutoTuneDialog(CSampleList& list, QWidget* parent) : QDialog(parent), m_sampleList(list) {
    setObjectName(QStringLiteral("autoTuneDialog"));
    setWindowTitle(QStringLiteral("Auto - Tune all Samples"));
    setModal(true);

    m_ctlWarning =
        new QLabel(QStringLiteral("Warnig: Pitch dectecion works only for monophonic material !"), this);
    m_ctlWarning->setObjectName(QStringLiteral("ctlWarning"));
    m_ctlProgress = new QProgressBar(this);
    m_ctlProgress->setObjectName(QStringLiteral("ctlProgress"));
    m_ctlProgress->setFormat(QStringLiteral("%v / %m"));
    m_ctlProgress->hide();

    m_nValidCount = CountAutoTuneCandidates(m_sampleList);
    m_btnTuneAll = new QPushButton(
        QStringLiteral("Auto - Detect the Pitch of %1 valid Sample(s)").arg(m_nValidCount), this);
    m_btnTuneAll->setObjectName(QStringLiteral("btnTuneAll"));
    m_btnTuneAll->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);

    // The warning and the bar share one place: the bar takes it when the run starts.
    auto* status = new QStackedLayout;
    status->setStackingMode(QStackedLayout::StackAll);
    status->addWidget(m_ctlWarning);
    status->addWidget(m_ctlProgress);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addWidget(m_btnTuneAll);
    layout->addWidget(m_btnCancel);
    setMinimumWidth(sizeHint().width() + 40);

    connect(m_btnTuneAll, &QPushButton::clicked, this, &CAutoTuneDialog::OnTuneAll);
    connect(m_btnCancel, &QPushButton::clicked, this, &CAutoTuneDialog::reject);
}

void CAutoTuneDialog::OnTuneAll() {
    if (m_bRunning) return;
    m_bRunning = true;
    m_btnTuneAll->setEnabled(false);
    m_ctlWarning->hide();
    m_ctlProgress->show();
    m_ctlProgress->setRange(0, m_nValidCount);
    m_ctlProgress->setValue(0);
    m_pWork = std::make_unique<CSampleList>();
    m_pWork->m_sampleList = m_sampleList.m_sampleList;
    m_worker.Run(
        [this] {
            m_summary = AutoTuneAll(*m_pWork, m_worker.Cancel(), [this](const OperationProgress& p) {
                m_worker.Report([this, done = p.item] { m_ctlProgress->setValue(done); });
            });
        },
        [this] {
            // The dialog is modal: the list has not changed meanwhile, so the tuned copy replaces it.
            m_sampleList.m_sampleList = std::move(m_pWork->m_sampleList);
            m_pWork.reset();
            m_bRunning = false;
            // Also after Cancel: the entries done so far have changed and the rows must show it.
            accept();
        });
}

void CAutoTuneDialog::reject() {
    if (m_bRunning) {
        m_worker.Cancel().Cancel();
        m_btnCancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}
