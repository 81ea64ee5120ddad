// The page as host of the batch transfer: the worker that runs it, and the progress display.
#include <climits>
#include <mutex>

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
#include "scsi/ScsiWaitHooks.h"
#include "transfer/TransferListUpdate.h"
#include "transfer/TransferTexts.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/app/SamplerResultText.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CSampleTransferPage.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/widgets/CSpinButtonCtrl.h"
#include "ui/widgets/CValueEdit.h"

namespace {

// Runs on the worker: every report goes to the page's thread in order. Progress comes once per packet,
// far more often than a window can paint, so only the newest waits there.
class CPageTransferObserver : public ITransferObserver {
  public:
    CPageTransferObserver(CSampleTransferPage* page, CWorkerThread& worker)
        : m_page(page), m_worker(worker) {}

    void OnStateChanged(TransferState state) override {
        m_worker.Report([page = m_page, state] { page->ShowTransferState(state); });
    }
    void OnProgress(const TransferProgress& progress) override {
        {
            std::lock_guard lock(m_mutex);
            m_progress = progress;
            if (m_progressQueued) return;
            m_progressQueued = true;
        }
        m_worker.Report([this] {
            TransferProgress latest;
            {
                std::lock_guard lock(m_mutex);
                latest = m_progress;
                m_progressQueued = false;
            }
            m_page->ShowTransferProgress(latest);
        });
    }
    void OnMessage(const TransferMessage& message) override {
        m_worker.Report([page = m_page, text = TransferMessageText(message)] { page->ShowMessage(text); });
    }
    void OnNotVerified() override { m_worker.Report(m_notVerified); }
    void OnSampleSent(const SentSample&) override {
        // Samples that arrive while the window is still busy with the last one leave the list together.
        {
            std::lock_guard lock(m_mutex);
            ++m_sentPending;
            if (m_sentQueued) return;
            m_sentQueued = true;
        }
        m_worker.Report([this] {
            size_t sent = 0;
            {
                std::lock_guard lock(m_mutex);
                sent = m_sentPending;
                m_sentPending = 0;
                m_sentQueued = false;
            }
            TakeUpSentEntries(m_page->SampleList(), sent);
        });
    }
    void OnSamplerBusy(int) override {
        {
            // The next packet's report must come after this one, to clear the Wait line.
            std::lock_guard lock(m_mutex);
            m_progressQueued = false;
        }
        m_worker.Report([page = m_page] { page->ShowSamplerBusy(); });
    }
    void OnBatchEnded(const BatchResult& result) override {
        m_worker.Report([this, result] { m_ended(result); });
    }

    std::function<void()> m_notVerified;
    std::function<void(const BatchResult&)> m_ended;

  private:
    CSampleTransferPage* m_page;
    CWorkerThread& m_worker;
    std::mutex m_mutex;
    TransferProgress m_progress;
    bool m_progressQueued = false;
    size_t m_sentPending = 0;
    bool m_sentQueued = false;
};

} // namespace

bool CSampleTransferPage::EnsureBatch() {
    if (m_pBatch) return true;
    CSamplerSearch* search = m_pApp ? m_pApp->GetSamplerSearch() : nullptr;
    if (!search) return false;
    m_pBatch = std::make_unique<CBatchTransfer>(m_sampleList, *m_pApp, *search);
    auto observer = std::make_unique<CPageTransferObserver>(this, m_worker);
    observer->m_notVerified = [this] { OnNotVerified(); };
    observer->m_ended = [this](const BatchResult& result) { OnBatchEnded(result); };
    m_pObserver = std::move(observer);
    return true;
}

void CSampleTransferPage::OnTransfer() {
    if (IsTransferRunning()) return;
    m_listSamples->EndEdit(true);
    if (!EnsureBatch()) {
        ShowMessage("No sampler has been found yet.\nSearch for it on the Preferences page, then try again.");
        return;
    }
    if (m_pNumbering->IsResolving()) return;
    // Locked here, before the worker reads the list: no click may change it from now on. The first
    // number may need the sampler's memory, read off the window's thread first.
    EnableControls(false);
    if (m_pApp) m_pApp->SetAllowSwitch(false);
    m_btnTransfer->setEnabled(false);
    UpdateUndoActions();
    if (m_pNumbering->CurrentMode() == CTransferNumbering::AfterLast) {
        // The lookup may take a while (a full memory, a sampler answering Wait): show it, with Cancel.
        ShowProgressControls(true);
        m_ctlTotalLabel->setText(QStringLiteral("Looking for the last sample ..."));
        m_ctlPacketLabel->setText(QString());
        m_ctlTotalProgress->setRange(0, 0);
        m_ctlPacketProgress->setRange(0, 0);
    }
    m_pNumbering->Resolve(
        [this](int32_t start) {
            m_btnTransfer->setEnabled(true);
            m_pendingMessage.clear();
            m_pBatch->m_packetPauseMs = m_pApp->PacketPause();
            m_pBatch->m_startNumber = start;
            CScsiPort* port = m_pApp->GetScsiPort();
            m_nBatchTotal = int(m_sampleList.m_sampleList.size());
            m_strBatchModel = SamplerModelFor(m_pApp->GetSamplerSearch()->IdentifiedModel()).longName;
            m_strBatchAddress =
                port ? QStringLiteral("%1:%2:%3").arg(port->m_haId).arg(port->m_target).arg(port->m_lun)
                     : QString();
            m_batchClock.start();
            m_bWaitShown = false;
            m_batchBefore = m_sampleList.m_sampleList;
            SetStatus(QString());
            if (port) {
                m_waitHooks = std::make_unique<CScsiWaitHooks>(*port);
                m_waitHooks->SetSleep(m_waitFunction);
            }
            m_worker.Run([this] { m_pBatch->Run(*m_pObserver, m_worker.Cancel()); },
                         [this] {
                             m_waitHooks.reset();
                             if (m_btnTransfer->isVisible()) m_listSamples->setFocus(Qt::OtherFocusReason);
                             emit transferFinished();
                         });
            UpdateUndoActions(); // nothing is undone under a running batch
        },
        [this] {
            ShowProgressControls(false);
            m_btnTransfer->setEnabled(true);
            EnableControls(true);
            if (m_pApp) m_pApp->SetAllowSwitch(true);
            m_sampleList.UpdateCounts(false);
            UpdateUndoActions();
        });
}

void CSampleTransferPage::OnCancelTransfer() {
    if (IsTransferRunning()) m_worker.Cancel().Cancel();
    m_pNumbering->Cancel();
    emit cancelRequested();
}

void CSampleTransferPage::ShowTransferState(TransferState state) {
    switch (state) {
    case TransferState::Locked:
        break; // locked when Transfer was pressed
    case TransferState::Sending:
        m_ctlTotalProgress->setRange(0, 0);
        ShowProgressControls(true);
        break;
    case TransferState::Idle:
        ShowProgressControls(false);
        EnableControls(true);
        if (m_pApp) m_pApp->SetAllowSwitch(true);
        break;
    }
}

void CSampleTransferPage::ShowTransferProgress(const TransferProgress& p) {
    // The sampler answers again: the Wait line has had its say.
    ClearWaitStatus();
    const OperationProgress& op = p.progress;
    if (!p.packetLabel.empty()) m_ctlPacketLabel->setText(QString::fromStdString(p.packetLabel));
    m_ctlTotalLabel->setText(QString::fromStdString(p.totalLabel));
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
    m_ctlPacketProgress->setFormat(QString::fromStdString(TransferTexts::RateText(op)));
    m_ctlTotalProgress->setFormat(QString::fromStdString(TransferTexts::TimeLeftText(op)));
}

void CSampleTransferPage::ShowSamplerBusy() {
    m_ctlPacketProgress->setFormat(QStringLiteral("Sampler busy (Wait)"));
    SetStatus(QStringLiteral("sampler busy (Wait), asking again ..."));
    m_bWaitShown = true;
}

void CSampleTransferPage::ClearWaitStatus() {
    if (!m_bWaitShown) return;
    m_bWaitShown = false;
    SetStatus(QString());
}

void CSampleTransferPage::ShowProgressControls(bool shown) {
    m_btnTransfer->setVisible(!shown);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnCancel, m_ctlPacketLabel, m_ctlTotalLabel,
                                                      m_ctlPacketProgress, m_ctlTotalProgress})
        w->setVisible(shown);
    m_ctlPacketProgress->setEnabled(shown);
    m_ctlTotalProgress->setEnabled(shown);
    for (QProgressBar* bar : {m_ctlPacketProgress, m_ctlTotalProgress}) {
        bar->setTextVisible(shown);
        bar->setFormat(QString());
    }
    if (shown) m_btnCancel->setFocus(Qt::OtherFocusReason);
}

void CSampleTransferPage::ShowMessage(const std::string& text) {
    if (!m_pApp) return;
    // During a batch the text waits for its end, to be shown with where the next Transfer continues.
    if (IsTransferRunning()) {
        m_pendingMessage = text;
        return;
    }
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, QString::fromStdString(text), QMessageBox::Ok,
                              QMessageBox::Ok);
}

void CSampleTransferPage::EnableControls(bool enable) {
    const std::initializer_list<QWidget*> controls = {
        m_btnOpenFiles,  m_listSamples,   m_btnRenumber,   m_btnResetAll, m_radWhiteKeys,
        m_radStep,       m_editStartNote, m_editResetNote, m_btnSort,     m_radSortInvalid,
        m_radSortName,   m_radSortRoot,   m_btnEraseRow,   m_btnEraseAll, m_btnEraseInvalid,
        m_spinStartNote, m_spinResetNote, m_btnOpenFolder, m_btnAutoTune, m_btnAutoMap,
        m_grpAllocate,   m_grpSort,       m_grpErase};
    if (!enable) m_listSamples->EndEdit(true);
    for (QWidget* w : controls)
        w->setEnabled(enable);
    m_pNumbering->setEnabled(enable);
    // The step field and its spin stay off while "Only White Keys" is chosen.
    const bool stepEnabled = enable && !m_radWhiteKeys->isChecked();
    m_editStep->setEnabled(stepEnabled);
    m_spinStep->setEnabled(stepEnabled);
    if (enable) {
        // The erase button's state is the list's, not the lock's.
        m_btnEraseRow->setEnabled(m_sampleList.m_nEraseRow >= 0);
    }
}

void CSampleTransferPage::OnNotVerified() {
    if (!m_pApp) return;
    // A sampler that no longer counts as identified has stopped answering: Preferences says what to do.
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    CScsiPort* port = m_pApp->GetScsiPort();
    m_pApp->ShowNotVerified(!(search && port && search->IsSamplerIdentified(*port)));
}

void CSampleTransferPage::OnBatchEnded(const BatchResult& result) {
    FinishBatchList(m_sampleList);
    m_bWaitShown = false;
    // What was sent is on the sampler; the entries can still come back into the list.
    if (!result.sent.empty())
        KeepStep(m_batchBefore, QStringLiteral("Transfer (put the sent entries back into the list)"));
    m_batchBefore.clear();
    SetStatus(BatchStatus(result));
    if (!m_pApp) return;
    std::string text = m_pendingMessage;
    m_pendingMessage.clear();
    const bool failed = !text.empty();
    if (!result.continueNote.empty()) text += (text.empty() ? "" : "\n\n") + result.continueNote;
    if (text.empty()) return;
    m_pApp->MessageBox().Show(this, failed ? QMessageBox::Warning : QMessageBox::Information,
                              QString::fromStdString(text), QMessageBox::Ok, QMessageBox::Ok);
}

namespace {
// "as number 14", "as numbers 14-16", "as numbers 3, 5, 9"; "" when nothing was sent.
QString NumbersUsed(const std::vector<SentSample>& sent) {
    if (sent.empty()) return QString();
    if (sent.size() == 1) return QStringLiteral(" as number %1").arg(sent.front().number);
    bool run = true;
    for (size_t i = 1; i < sent.size(); ++i)
        run = run && sent[i].number == sent[i - 1].number + 1;
    if (run) return QStringLiteral(" as numbers %1\u2013%2").arg(sent.front().number).arg(sent.back().number);
    QStringList numbers;
    for (const SentSample& s : sent)
        numbers << QString::number(s.number);
    return QStringLiteral(" as numbers ") + numbers.join(QStringLiteral(", "));
}
} // namespace

QString CSampleTransferPage::BatchStatus(const BatchResult& result) const {
    const int sent = int(result.sent.size());
    const QString numbers = NumbersUsed(result.sent);
    const qint64 seconds = m_batchClock.isValid() ? (m_batchClock.elapsed() + 500) / 1000 : 0;
    switch (result.outcome) {
    case BatchOutcome::Completed:
        return QStringLiteral("%1 sample%2 sent to %3 at %4%5 in %6 s")
            .arg(sent)
            .arg(sent == 1 ? "" : "s")
            .arg(QString::fromStdString(m_strBatchModel), m_strBatchAddress, numbers)
            .arg(seconds);
    case BatchOutcome::Cancelled:
        // The sample that was under way (or next) when Cancel came: the first one still in the list.
        return QStringLiteral("Cancelled after sample %1 of %2; %3 remain in the list%4")
            .arg(std::min(m_nBatchTotal, m_nBatchTotal - result.remaining + 1))
            .arg(m_nBatchTotal)
            .arg(result.remaining)
            .arg(sent ? QStringLiteral("; %1 sent%2").arg(sent).arg(numbers) : QString());
    case BatchOutcome::Failed:
        return QStringLiteral("Stopped at sample %1 of %2; %3 remain in the list%4")
            .arg(std::min(m_nBatchTotal, m_nBatchTotal - result.remaining + 1))
            .arg(m_nBatchTotal)
            .arg(result.remaining)
            .arg(sent ? QStringLiteral("; %1 sent%2").arg(sent).arg(numbers) : QString());
    case BatchOutcome::Refused:
    case BatchOutcome::None:
        break;
    }
    return QString();
}
