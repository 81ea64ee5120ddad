#include "ui/dialogs/CAutoTuneDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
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
    m_nUnchosenCount = CountAutoTuneCandidates(m_sampleList, AutoTuneScope::WithoutChosenRoot);
    m_radAll = new QRadioButton(QStringLiteral("&All valid samples (%1)").arg(m_nValidCount), this);
    m_radAll->setObjectName(QStringLiteral("radTuneAll"));
    m_radUnchosen =
        new QRadioButton(QStringLiteral("&Only samples without a root key from the file or from editing (%1)")
                             .arg(m_nUnchosenCount),
                         this);
    m_radUnchosen->setObjectName(QStringLiteral("radTuneUnchosen"));
    // Keys that came with the file or were typed are kept unless all are asked for; the choice starts on one
    // that holds samples.
    (m_nUnchosenCount > 0 && m_nUnchosenCount < m_nValidCount ? m_radUnchosen : m_radAll)->setChecked(true);
    m_chkResetRanges =
        new QCheckBox(QStringLiteral("Also set key ranges wider than one key to the new &root key"), this);
    m_chkResetRanges->setObjectName(QStringLiteral("chkResetRanges"));
    m_btnTuneAll = new QPushButton(this);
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
    layout->addWidget(m_radAll);
    layout->addWidget(m_radUnchosen);
    layout->addWidget(m_chkResetRanges);
    layout->addWidget(m_btnTuneAll);
    layout->addWidget(m_btnCancel);
    setMinimumWidth(sizeHint().width() + 40);

    connect(m_btnTuneAll, &QPushButton::clicked, this, &CAutoTuneDialog::OnTuneAll);
    connect(m_radAll, &QRadioButton::toggled, this, &CAutoTuneDialog::UpdateTuneButton);
    UpdateTuneButton();
    connect(m_btnCancel, &QPushButton::clicked, this, &CAutoTuneDialog::reject);
}

AutoTuneChoice CAutoTuneDialog::Choice() const {
    AutoTuneChoice choice;
    choice.scope = m_radAll->isChecked() ? AutoTuneScope::AllValid : AutoTuneScope::WithoutChosenRoot;
    choice.resetWideRanges = m_chkResetRanges->isChecked();
    return choice;
}

void CAutoTuneDialog::UpdateTuneButton() {
    const bool all = m_radAll->isChecked();
    const int count = all ? m_nValidCount : m_nUnchosenCount;
    m_btnTuneAll->setText(
        all ? QStringLiteral("Auto - Detect the Pitch of %1 valid Sample(s)").arg(count)
            : QStringLiteral("Auto - Detect the Pitch of %1 Sample(s) without a chosen root key").arg(count));
    // Nothing to detect: nothing to press.
    m_btnTuneAll->setEnabled(count > 0 && !m_bRunning);
}

void CAutoTuneDialog::OnTuneAll() {
    // The method is public, so disabling the button alone would not stop a second call.
    if (m_bRunning) return;
    m_bRunning = true;
    // Captured by value below, so the worker thread does not have to read the check boxes.
    const AutoTuneChoice choice = Choice();
    const int count = choice.scope == AutoTuneScope::AllValid ? m_nValidCount : m_nUnchosenCount;
    m_btnTuneAll->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_radAll, m_radUnchosen, m_chkResetRanges})
        w->setEnabled(false);
    m_ctlWarning->hide();
    m_ctlProgress->show();
    // A count of 0 gives the range 0 to 0, which Qt shows as a busy bar.
    m_ctlProgress->setRange(0, count);
    m_ctlProgress->setValue(0);
    m_pWork = std::make_unique<CSampleList>();
    m_pWork->m_sampleList = m_sampleList.m_sampleList;
    m_worker.Run(
        [this, choice] {
            m_summary = AutoTuneAll(
                *m_pWork, m_worker.Cancel(),
                [this](const OperationProgress& p) {
                    // Only the item number is copied into the report, since p may be gone by the
                    // time it runs on the window's thread.
                    m_worker.Report([this, done = p.item] { m_ctlProgress->setValue(done); });
                },
                choice);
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

// Escape and the window's close button end up here as well as Cancel, so none of them can close
// the dialog during a run.
void CAutoTuneDialog::reject() {
    if (m_bRunning) {
        // The first call fetches the token, the second sets it. The dialog stays open until
        // AutoTuneAll returns, and the closing callback then accepts it.
        m_worker.Cancel().Cancel();
        m_btnCancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}
