// The page as host of the batch transfer: the worker that runs it, and the progress display.
#include <mutex>
#include <optional>

#include <QMessageBox>

#include "detect/CSamplerSearch.h"
#include "detect/SamplerModels.h"
#include "scsi/CScsiPort.h"
#include "scsi/ScsiWaitHooks.h"
#include "transfer/TransferListUpdate.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/app/SamplerResultText.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CSampleTransferPage.h"
#include "ui/pages/transfer/CSendGroup.h"
#include "ui/pages/transfer/CTransferNumbering.h"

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

// Holds back the end of the batch (the page and the tabs unlocked, the end shown) while the key ranges
// are set after it on the same worker; Release passes it on.
class CHeldEndObserver : public ITransferObserver {
  public:
    explicit CHeldEndObserver(ITransferObserver& page) : m_page(page) {}

    void OnStateChanged(TransferState state) override {
        if (state == TransferState::Idle)
            m_idle = true;
        else
            m_page.OnStateChanged(state);
    }
    void OnProgress(const TransferProgress& progress) override { m_page.OnProgress(progress); }
    void OnMessage(const TransferMessage& message) override { m_page.OnMessage(message); }
    void OnNotVerified() override { m_page.OnNotVerified(); }
    void OnSampleSent(const SentSample& sample) override { m_page.OnSampleSent(sample); }
    void OnSamplerBusy(int waits) override { m_page.OnSamplerBusy(waits); }
    void OnBatchEnded(const BatchResult& result) override { m_ended = result; }

    void Release() {
        if (m_idle) m_page.OnStateChanged(TransferState::Idle);
        if (m_ended) m_page.OnBatchEnded(*m_ended);
    }

  private:
    ITransferObserver& m_page;
    bool m_idle = false;
    std::optional<BatchResult> m_ended;
};

} // namespace

bool CSampleTransferPage::EnsureBatch() {
    if (m_pBatch) return true;
    CSamplerSearch* search = m_pApp ? m_pApp->GetSamplerSearch() : nullptr;
    if (!search) return false;
    m_pBatch = std::make_unique<CBatchTransfer>(m_model.List(), *m_pApp, *search);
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
    if (Numbering()->IsResolving()) return;
    if (m_pApp && m_pApp->MidiSampler()) return OnTransferByMidi();
    // Locked here, before the worker reads the list: no click may change it from now on. The first
    // number may need the sampler's memory, read off the window's thread first.
    SetWork(PageWork::FindingStart);
    if (m_pApp) m_pApp->SetAllowSwitch(false);
    // What the sampler holds is read first (a full memory, a sampler answering Wait may take a while): shown,
    // with Cancel.
    m_grpSend->ShowLookingForLastSample();
    Numbering()->Resolve(
        m_pBatch->ContinueNumber(), int(m_model.Entries().size()),
        [this](int32_t start) { StartBatch(start); },
        [this] {
            m_grpSend->ShowProgressControls(false);
            SetWork(PageWork::None);
            if (m_pApp) m_pApp->SetAllowSwitch(true);
            m_model.List().UpdateCounts(false);
        });
}

void CSampleTransferPage::StartBatch(int32_t start) {
    m_pendingMessage.clear();
    m_pBatch->m_packetPauseMs = m_pApp->PacketPause();
    m_pBatch->m_startNumber = start;
    CScsiPort* port = m_pApp->GetScsiPort();
    m_model.BatchStarted(SamplerModelFor(m_pApp->GetSamplerSearch()->IdentifiedModel()).longName,
                         port ? std::to_string(port->m_haId) + ":" + std::to_string(port->m_target) + ":" +
                                    std::to_string(port->m_lun)
                              : std::string());
    m_batchClock.start();
    m_bWaitShown = false;
    if (port) {
        m_waitHooks = std::make_unique<CScsiWaitHooks>(*port);
        m_waitHooks->SetSleep(m_waitFunction);
    }
    SetWork(PageWork::Sending);
    const std::shared_ptr<RangeStepRequest> ranges = RangeRequest();
    m_worker.Run(
        [this, ranges] {
            if (!ranges) {
                m_pBatch->Run(*m_pObserver, m_worker.Cancel());
                return;
            }
            CHeldEndObserver held(*m_pObserver);
            const BatchResult result = m_pBatch->Run(held, m_worker.Cancel());
            RunRangeStep(*ranges, result);
            held.Release();
        },
        [this] {
            m_waitHooks.reset();
            if (m_grpSend->ShowsTransfer()) m_listSamples->setFocus(Qt::OtherFocusReason);
            emit transferFinished();
        });
    UpdateUndoActions(); // nothing is undone under a running batch
}

void CSampleTransferPage::OnCancelTransfer() {
    if (IsTransferRunning()) m_worker.Cancel().Cancel();
    Numbering()->Cancel();
}

void CSampleTransferPage::ShowTransferState(TransferState state) {
    switch (state) {
    case TransferState::Locked:
        break; // locked when Transfer was pressed
    case TransferState::Sending:
        m_grpSend->ShowSending();
        break;
    case TransferState::Idle:
        m_grpSend->ShowProgressControls(false);
        SetWork(PageWork::None);
        if (m_pApp) m_pApp->SetAllowSwitch(true);
        break;
    }
}

void CSampleTransferPage::ShowTransferProgress(const TransferProgress& p) {
    // The sampler answers again: the Wait line has had its say.
    ClearWaitStatus();
    m_grpSend->ShowProgress(p);
}

void CSampleTransferPage::ShowSamplerBusy() {
    m_grpSend->ShowSamplerBusy();
    SetStatus(QStringLiteral("sampler busy (Wait), asking again ..."));
    m_bWaitShown = true;
}

void CSampleTransferPage::ClearWaitStatus() {
    if (!m_bWaitShown) return;
    m_bWaitShown = false;
    SetStatus(QString());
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

void CSampleTransferPage::OnNotVerified() {
    if (!m_pApp) return;
    // A sampler that no longer counts as identified has stopped answering: Preferences says what to do.
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    CScsiPort* port = m_pApp->GetScsiPort();
    m_pApp->ShowNotVerified(!(search && port && search->IsSamplerIdentified(*port)));
}

void CSampleTransferPage::OnBatchEnded(const BatchResult& result) {
    FinishBatchList(m_model.List());
    m_bWaitShown = false;
    m_model.BatchEnded(result, m_batchClock.isValid() ? (m_batchClock.elapsed() + 500) / 1000 : 0);
    if (!m_pApp) return;
    std::string text = m_pendingMessage;
    m_pendingMessage.clear();
    bool failed = !text.empty();
    if (!result.continueNote.empty()) text += (text.empty() ? "" : "\n\n") + result.continueNote;
    bool rangesFailed = false;
    QString shown = QString::fromStdString(text);
    if (const QString ranges = TakeRangeReport(rangesFailed); !ranges.isEmpty())
        shown += (shown.isEmpty() ? "" : "\n\n") + ranges;
    failed = failed || rangesFailed;
    bool unconfirmed = false;
    if (const QString sds = TakeSdsReport(unconfirmed); !sds.isEmpty())
        shown += (shown.isEmpty() ? "" : "\n\n") + sds;
    failed = failed || unconfirmed;
    if (shown.isEmpty()) return;
    m_pApp->MessageBox().Show(this, failed ? QMessageBox::Warning : QMessageBox::Information, shown,
                              QMessageBox::Ok, QMessageBox::Ok);
}
