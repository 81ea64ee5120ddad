// The page's batch with the sampler on MIDI: by the Sample Dump Standard on the page's worker, reported
// through the same observer and end of batch as a batch over SCSI.
#include <QMessageBox>

#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CSampleTransferPage.h"
#include "ui/pages/transfer/CSendGroup.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/pages/transfer/SdsBatchText.h"

void CSampleTransferPage::OnTransferByMidi() {
    const MidiSamplerChoice sampler = *m_pApp->MidiSampler();
    int32_t first = 0;
    switch (Numbering()->CurrentMode()) {
    case CTransferNumbering::AfterLast:
        ShowMessage("The Sample Dump Standard cannot read what the sampler holds, so the last sample is "
                    "not known.\nChoose \"numbers 1, 2, 3 ...\" or \"numbers from\" under \"Send as\".");
        return;
    case CTransferNumbering::StartAt:
        first = Numbering()->StartNumber();
        break;
    case CTransferNumbering::ListNumbers:
        first = m_pBatch->ContinueNumber();
        break;
    }
    const std::list<SampleEntry>& entries = m_model.Entries();
    const QString question = SdsConfirmQuestion(sampler, first, int(entries.size()), SdsSeconds(entries, 0),
                                                SdsSeconds(entries, SdsTiming{}.openLoopPauseMs));
    if (m_pApp->MessageBox().Ask(this, QMessageBox::Question, question,
                                 QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes,
                                 {{QMessageBox::Yes, "Send"}}) != QMessageBox::Yes) {
        SetStatus("Cancelled: nothing was sent.");
        return;
    }
    StartSdsBatch(sampler, first);
}

void CSampleTransferPage::StartSdsBatch(const MidiSamplerChoice& sampler, int32_t first) {
    m_pendingMessage.clear();
    m_sdsSent.clear();
    m_strSdsWhere = SdsSamplerWhere(sampler);
    m_bSdsReportPending = true;
    m_model.BatchStarted(std::string("Yamaha ") + MidiModelName(sampler.model),
                         "MIDI port " + sampler.port + " (MIDI Sample Dump)");
    m_batchClock.start();
    m_bWaitShown = false;
    SetWork(PageWork::Sending);
    m_pApp->SetAllowSwitch(false);
    SdsBatchRequest request;
    request.sampler = sampler;
    request.firstNumber = first;
    auto entries =
        std::make_shared<const std::vector<SampleEntry>>(m_model.Entries().begin(), m_model.Entries().end());
    m_worker.Run(
        [this, request, entries]() mutable {
            const std::unique_ptr<IMidiPorts> ports = m_pApp->CreateMidiPorts();
            request.ports = ports.get();
            RunSdsBatch(
                request, *entries, *m_pObserver, m_worker.Cancel(),
                [this](const SdsSampleSent& sent) {
                    m_worker.Report([this, sent] { m_sdsSent.push_back(sent); });
                },
                [this, entries](BatchResult& result) { m_pBatch->RememberWhereItStopped(result, *entries); });
        },
        [this] {
            if (m_grpSend->ShowsTransfer()) m_listSamples->setFocus(Qt::OtherFocusReason);
            emit transferFinished();
        });
    UpdateUndoActions(); // nothing is undone under a running batch
}

QString CSampleTransferPage::TakeSdsReport(bool& unconfirmed) {
    unconfirmed = false;
    if (!m_bSdsReportPending) return {};
    m_bSdsReportPending = false;
    QString text = SdsBatchReport(m_strSdsWhere, m_sdsSent, unconfirmed);
    m_sdsSent.clear();
    return text;
}
