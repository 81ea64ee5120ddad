// The page as host of the batch transfer: the poll timer, the posted steps and the progress display.
#include <QApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "detect/CSamplerSearch.h"
#include "detect/SamplerModels.h"
#include "scsi/CScsiPort.h"
#include "ui/CKestrovaApp.h"
#include "ui/CSampleListCtrl.h"
#include "ui/CSampleTransferPage.h"
#include "ui/CSpinButtonCtrl.h"
#include "ui/CValueEdit.h"
#include "ui/MessageBoxes.h"

// The batch is made on first need, because it takes the sampler search by reference and there may
// be none when the page is built. Without an application or a search the result is false and
// nothing is made; once made, the batch serves later transfers too.
bool CSampleTransferPage::EnsureBatch() {
    if (m_pBatch) return true;
    CSamplerSearch* search = m_pApp ? m_pApp->GetSamplerSearch() : nullptr;
    if (!search) return false;
    m_pBatch = std::make_unique<CBatchTransfer>(*this, m_sampleList, *m_pApp, *search);
    return true;
}

void CSampleTransferPage::OnTransfer() {
    if (IsTransferRunning()) return;
    m_listSamples->EndEdit(true);
    if (!EnsureBatch()) {
        ShowMessage("No sampler has been found yet.\nSearch for it on the Preferences page, then try again.");
        return;
    }
    // While the sampler answers Wait the port waits here, so the window paints and Cancel is taken.
    CScsiPort* port = m_pApp->GetScsiPort();
    // The hook captures this page, so it must not stay in the port: BatchEnded removes it, and the
    // destructor does if the page goes first.
    if (port)
        port->m_waitSleep = [this](uint32_t ms) {
            SetStatus(QStringLiteral("sampler busy (Wait), asking again ..."));
            m_bWaitShown = true;
            WaitProcessingEvents(ms);
        };
    // Total, model, address and clock are what BatchStatus reads at the end. They are noted before
    // the batch gets control, as the list can be shorter by then.
    m_nBatchTotal = int(m_sampleList.m_sampleList.size());
    m_strBatchModel = SamplerModelFor(m_pApp->GetSamplerSearch()->IdentifiedModel()).longName;
    m_strBatchAddress = port ? QStringLiteral("%1:%2:%3").arg(port->m_haId).arg(port->m_target).arg(port->m_lun)
                             : QString();
    m_batchClock.start();
    SetStatus(QString());
    m_pBatch->OnTransfer();
}

void CSampleTransferPage::OnCancelTransfer() {
    // The batch is told first: the signal then ends a running wait, and the port has to find the
    // request already made when it goes on.
    if (m_pBatch) m_pBatch->OnCancelTransfer();
    emit cancelRequested();
}

void CSampleTransferPage::WaitProcessingEvents(uint32_t milliseconds) {
    // A wait function that has been set replaces the event loop altogether.
    if (m_waitFunction) {
        m_waitFunction(milliseconds);
        return;
    }
    QEventLoop loop;
    // The loop is both the timer's context and the receiver of the signal, so whichever comes
    // second finds nothing left to call after the loop is destroyed.
    QTimer::singleShot(int(milliseconds), &loop, &QEventLoop::quit);
    // Cancel ends the wait at once; the port then sees the request and stops asking.
    connect(this, &CSampleTransferPage::cancelRequested, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starting a timer that is already running restarts it, so the latest interval counts and a tick
// still pending is dropped.
void CSampleTransferPage::ArmPollTimer(int milliseconds) { m_pollTimer.start(milliseconds); }

void CSampleTransferPage::Post(TransferStep step, int param) {
    QPointer<CSampleTransferPage> self(this);
    // The zero timer runs the step from the event loop, after the current call has returned. Steps
    // that post the next one therefore do not nest, and painting and Cancel get their turn in
    // between.
    QTimer::singleShot(0, this, [self, step, param] {
        if (self && self->m_pBatch) self->m_pBatch->OnPosted(step, param);
    });
}

void CSampleTransferPage::ShowProgressControls(bool shown) {
    // Transfer and the progress controls take turns: one is hidden whenever the other is shown.
    m_btnTransfer->setVisible(!shown);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnCancel, m_ctlPacketLabel, m_ctlTotalLabel,
                                                      m_ctlPacketProgress, m_ctlTotalProgress})
        w->setVisible(shown);
    m_ctlPacketProgress->setEnabled(shown);
    m_ctlTotalProgress->setEnabled(shown);
    // Hiding the Transfer button takes the focus from it. Cancel can only receive it once visible,
    // so this comes after the loop.
    if (shown) m_btnCancel->setFocus(Qt::OtherFocusReason);
}

void CSampleTransferPage::SetPacketLabel(const std::string& text) {
    m_ctlPacketLabel->setText(QString::fromStdString(text));
}

void CSampleTransferPage::SetTotalLabel(const std::string& text) { m_ctlTotalLabel->setText(QString::fromStdString(text)); }

// A negative maximum is taken as 0. Qt shows a bar with the range 0 to 0 as a busy indicator
// without a percentage.
void CSampleTransferPage::SetPacketRange(int max) { m_ctlPacketProgress->setRange(0, max > 0 ? max : 0); }

void CSampleTransferPage::SetPacketPos(int pos) { m_ctlPacketProgress->setValue(pos); }

void CSampleTransferPage::ClearWaitStatus() {
    // The sampler answers again: the Wait line has had its say.
    if (!m_bWaitShown) return;
    // The flag limits the clearing to the Wait line; without it, each packet would wipe any other
    // status text.
    m_bWaitShown = false;
    SetStatus(QString());
}

// From 0 in a range of 0 to 3, three calls fill the bar and a fourth leaves it at 3.
void CSampleTransferPage::StepPacket() {
    ClearWaitStatus();
    // A progress bar stops at its end; the count of packets is only the sampler's estimate.
    if (m_ctlPacketProgress->value() < m_ctlPacketProgress->maximum())
        m_ctlPacketProgress->setValue(m_ctlPacketProgress->value() + 1);
}

void CSampleTransferPage::SetTotalRange(int max) { m_ctlTotalProgress->setRange(0, max > 0 ? max : 0); }

void CSampleTransferPage::SetTotalPos(int pos) { m_ctlTotalProgress->setValue(pos); }

void CSampleTransferPage::StepTotal() {
    ClearWaitStatus();
    if (m_ctlTotalProgress->value() < m_ctlTotalProgress->maximum())
        m_ctlTotalProgress->setValue(m_ctlTotalProgress->value() + 1);
}

void CSampleTransferPage::RedrawProgress() {
    // repaint() draws at once, where update() would wait for the event loop, so the bars move even
    // if the batch has not returned to it.
    m_ctlPacketProgress->repaint();
    m_ctlTotalProgress->repaint();
}

void CSampleTransferPage::ShowMessage(const std::string& text) {
    if (!m_pApp) return;
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, QString::fromStdString(text), QMessageBox::Ok,
                              QMessageBox::Ok);
}

void CSampleTransferPage::EnableControls(bool enable) {
    const std::initializer_list<QWidget*> controls = {
        m_btnOpenFiles, m_listSamples,   m_btnRenumber,  m_btnResetAll,   m_radWhiteKeys,  m_radStep,
        m_editStartNote, m_editResetNote, m_btnSort,      m_radSortInvalid, m_radSortName,  m_radSortRoot,
        m_btnEraseRow,  m_btnEraseAll,   m_btnEraseInvalid, m_spinStartNote, m_spinResetNote, m_btnOpenFolder,
        m_btnAutoTune,  m_btnAutoMap,    m_grpAllocate,  m_grpSort,       m_grpErase};
    // Ended before the list is disabled, so that no cell editor stays open under the lock.
    if (!enable) m_listSamples->EndEdit(true);
    for (QWidget* w : controls) w->setEnabled(enable);
    // The step field and its spin stay off while "Only White Keys" is chosen.
    const bool stepEnabled = enable && !m_radWhiteKeys->isChecked();
    m_editStep->setEnabled(stepEnabled);
    m_spinStep->setEnabled(stepEnabled);
    if (enable) {
        // The erase button's state is the list's, not the lock's.
        m_btnEraseRow->setEnabled(m_sampleList.m_nEraseRow >= 0);
    }
}

void CSampleTransferPage::AllowPageSwitch(bool allow) {
    if (m_pApp) m_pApp->SetAllowSwitch(allow);
}

void CSampleTransferPage::BatchEnded(const BatchResult& result) {
    // The hook is removed only if the batch's port is still the application's; a port that has
    // been replaced must not be touched.
    if (CScsiPort* port = m_pBatch ? m_pBatch->m_pScsiPort : nullptr)
        if (m_pApp && port == m_pApp->GetScsiPort()) port->m_waitSleep = nullptr;
    // The sampler stopped answering: Preferences, where the next search is made, says so too.
    if (result.outcome == BatchOutcome::Failed && m_pApp) {
        // A failure alone does not change Preferences: the search must also have lost the sampler
        // on the current port.
        CSamplerSearch* search = m_pApp->GetSamplerSearch();
        CScsiPort* port = m_pApp->GetScsiPort();
        if (search && port && !search->IsSamplerIdentified(*port)) m_pApp->ShowNotVerified();
    }
    // A tick armed before the end must not reach a batch that is over.
    m_pollTimer.stop();
    // Cleared before the result is shown; otherwise the next ClearWaitStatus would take the result
    // for a Wait line and wipe it.
    m_bWaitShown = false;
    SetStatus(BatchStatus(result));
    if (m_btnTransfer->isVisible() || !IsTransferRunning()) m_listSamples->setFocus(Qt::OtherFocusReason);
    // Comes last, so that a listener finds the hook, the timer and the status line settled.
    emit transferFinished();
}

QString CSampleTransferPage::BatchStatus(const BatchResult& result) const {
    const int sent = int(result.sent.size());
    // Adding 500 rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2. A clock that
    // was never started counts as 0.
    const qint64 seconds = m_batchClock.isValid() ? (m_batchClock.elapsed() + 500) / 1000 : 0;
    switch (result.outcome) {
    case BatchOutcome::Completed:
        // Model and address go in with one arg() call, so a placeholder-like "%4" inside the model
        // name is not replaced by the address.
        return QStringLiteral("%1 sample%2 sent to %3 at %4 in %5 s")
            .arg(sent)
            .arg(sent == 1 ? "" : "s")
            .arg(QString::fromStdString(m_strBatchModel), m_strBatchAddress)
            .arg(seconds);
    // With 5 samples and 3 remaining, 5 - 3 + 1 names sample 3. With none remaining the sum would
    // be 6, and min() holds it at 5.
    case BatchOutcome::Cancelled:
        // The sample that was under way (or next) when Cancel came: the first one still in the list.
        return QStringLiteral("Cancelled after sample %1 of %2; %3 remain in the list")
            .arg(std::min(m_nBatchTotal, m_nBatchTotal - result.remaining + 1))
            .arg(m_nBatchTotal)
            .arg(result.remaining);
    case BatchOutcome::Failed:
        return QStringLiteral("Stopped at sample %1 of %2; %3 remain in the list")
            .arg(std::min(m_nBatchTotal, m_nBatchTotal - result.remaining + 1))
            .arg(m_nBatchTotal)
            .arg(result.remaining);
    // Both leave the switch for the empty string, with which BatchEnded clears the status line.
    case BatchOutcome::Refused:
    case BatchOutcome::None: break;
    }
    return QString();
}
