#include "transfer/CBatchTransfer.h"

#include "detect/CSamplerSearch.h"
#include "detect/IScsiPortHolder.h"
#include "samples/CSampleList.h"
#include "samples/CWaveFile.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "transfer/TransferTexts.h"

namespace {

// A sampler that still holds a reply, e.g. the one owed to a batch cancelled during Wait, refuses
// the next SEND with sense key 09h, asc 80h.
bool ReplyStillWaiting(const CScsiPort& port) {
    const ScsiRequestBlock& r = port.LastRequest();
    return r.SRB_Status == SS_ERR && r.SRB_TargStat == 2 && (r.SenseArea[2] & 0x0F) == 0x09 &&
           r.SenseArea[12] == 0x80;
}

} // namespace

CBatchTransfer::CBatchTransfer(ITransferHost& host, CSampleList& list, IScsiPortHolder& ports,
                               CSamplerSearch& search)
    : m_host(host), m_list(list), m_ports(ports), m_search(search) {}

CBatchTransfer::~CBatchTransfer() {
    if (m_pScsiPort != nullptr && m_running) m_pScsiPort->m_cancelWait = nullptr;
}

void CBatchTransfer::OnTransfer() {
    // A host that paints during SCSI commands may deliver a second press while Master Identify runs.
    if (m_running || m_identifying) return;
    EnablePageControls(false);
    if (BeginBatch() == 1) SendCurrentSample();
}

void CBatchTransfer::OnCancelTransfer() {
    if (m_running || m_identifying) m_cancelRequested = true;
}

void CBatchTransfer::OnTimer() {
    if (m_running) PollReply();
}

void CBatchTransfer::OnPosted(TransferStep step, int param) {
    if (!m_running) return; // a step left over from a batch that has ended
    switch (step) {
    case TransferStep::SendNextPacket:
        SendPacket();
        break;
    case TransferStep::SampleDone:
        FinishSample(param != 0);
        break;
    case TransferStep::SendNextSample:
        SendCurrentSample();
        break;
    }
}

int CBatchTransfer::BeginBatch() {
    m_pWaveFile.reset();
    m_pSampleData = nullptr;
    m_result = BatchResult{};
    m_cancelRequested = false;
    m_endAfterSample = false;
    m_pScsiPort = m_ports.GetScsiPort();

    auto refuse = [this](const std::string& text, BatchOutcome outcome) {
        m_result.outcome = outcome;
        m_result.message = text;
        m_result.remaining = int(m_list.m_sampleList.size());
        EnablePageControls(true);
        m_host.ShowMessage(text);
        Ended();
        return 0;
    };
    // SEND (6) to anything but the identified sampler could be a write to a disk.
    if (m_pScsiPort == nullptr || !m_search.IsSamplerIdentified(*m_pScsiPort))
        return refuse(TransferTexts::NoSamplerIdentified(), BatchOutcome::Refused);
    if (m_list.m_sampleList.empty()) return refuse(TransferTexts::NothingToSend(), BatchOutcome::Refused);
    for (const auto& entry : m_list.m_sampleList) {
        if (!entry.m_bValid || entry.m_nChannels == 0 || entry.m_nSampleRate == 0)
            return refuse(TransferTexts::InvalidEntries(), BatchOutcome::Refused);
    }
    // The header carries the low 8 bits of the key: 316 would arrive as 60, 65512 as junk.
    for (const auto& entry : m_list.m_sampleList) {
        if (entry.m_nRootKey > 127)
            return refuse(TransferTexts::RootKeyOutOfRange(entry.m_strName, entry.m_nRootKey),
                          BatchOutcome::Refused);
    }

    // Another program talking to the sampler now would mix its messages with ours.
    std::string inUse;
    m_locks = m_pScsiPort->LockDevice(m_pScsiPort->m_haId, m_pScsiPort->m_target, m_pScsiPort->m_lun, inUse);
    if (!m_locks) return refuse(TransferTexts::SamplerInUse(inUse), BatchOutcome::Refused);

    m_pScsiPort->m_cancelWait = [this] { return m_cancelRequested; };
    m_identifying = true;
    uint8_t status = m_pScsiPort->SendMasterIdentify();
    uint32_t code = SMDIM_UNKNOWN;
    if (status != SS_COMP && ReplyStillWaiting(*m_pScsiPort)) {
        // Take the old reply (through its Waits), drop it, and identify again: Master Identify ends
        // whatever procedure the sampler was in.
        code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
        status = SS_COMP; // from here on the receive is judged
        if (m_pScsiPort->LastRequest().SRB_Status == SS_COMP && code != SMDI_CANCELLED &&
            code != SMDI_WAIT_TIMEOUT) {
            status = m_pScsiPort->SendMasterIdentify();
            code = SMDIM_UNKNOWN;
            if (status == SS_COMP) code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
        }
    } else if (status == SS_COMP) {
        code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
    }
    m_identifying = false;
    std::string text;
    if (status != SS_COMP)
        text = TransferTexts::ScsiError("Master Identify", m_pScsiPort->LastErrorText());
    else if (m_pScsiPort->LastRequest().SRB_Status != SS_COMP)
        text = TransferTexts::ScsiError("reply to Master Identify", m_pScsiPort->LastErrorText());
    else if (code == SMDI_WAIT_TIMEOUT)
        text = TransferTexts::WaitGaveUp("Master Identify");
    else if (code != SMDIM_SLAVEIDENTIFY && code != SMDI_CANCELLED)
        text = TransferTexts::CommunicationError(code);
    if (code == SMDI_CANCELLED && text.empty()) {
        m_pScsiPort->m_cancelWait = nullptr;
        m_cancelRequested = false;
        m_result.outcome = BatchOutcome::Cancelled;
        m_result.remaining = int(m_list.m_sampleList.size());
        EnablePageControls(true);
        Ended();
        return 0;
    }
    if (!text.empty()) {
        m_pScsiPort->m_cancelWait = nullptr;
        if (status != SS_COMP || m_pScsiPort->LastRequest().SRB_Status != SS_COMP)
            m_search.ForgetIdentification();
        m_result.outcome = BatchOutcome::Failed;
        m_result.message = text;
        m_result.code = code;
        m_result.remaining = int(m_list.m_sampleList.size());
        m_search.ShowNotVerified();
        EnablePageControls(true);
        m_host.ShowMessage(text);
        Ended();
        return 0;
    }

    m_running = true;
    m_host.ShowProgressControls(true);
    m_samplesTotal = int32_t(m_list.m_sampleList.size());
    m_samplesDone = 0;
    m_host.SetTotalRange(m_samplesTotal);
    m_host.SetTotalPos(0);
    m_host.RedrawProgress();
    m_host.SetTotalLabel(TransferTexts::TotalLabel(0, m_samplesTotal));

    // The entry stays in the list until the sampler has taken all of it.
    m_scratchEntry = m_list.m_sampleList.front();
    m_sampleNumber = m_scratchEntry.m_nNumber > 0 ? m_scratchEntry.m_nNumber : 1;
    return 1;
}

void CBatchTransfer::Fail(const std::string& text, uint32_t code, bool notVerified) {
    m_result.outcome = BatchOutcome::Failed;
    m_result.message = text;
    m_result.code = code;
    m_host.ShowMessage(text);
    if (notVerified) m_search.ShowNotVerified();
}

void CBatchTransfer::FinishSample(bool abort) {
    m_host.SetPacketPos(0);
    ++m_samplesDone;
    m_host.SetTotalLabel(TransferTexts::TotalLabel(m_samplesDone, m_samplesTotal));
    m_host.StepTotal();

    if (!abort) {
        m_result.sent.push_back(
            SentSample{m_sampleNumber, m_scratchEntry.m_strName, m_scratchEntry.m_strPath});
        if (!m_list.m_sampleList.empty()) m_list.m_sampleList.pop_front();
        if (!m_list.m_sampleList.empty() && !m_endAfterSample) {
            --m_list.m_nNextNumber;
            m_list.RebuildRows();
            m_host.ListChanged();
            m_scratchEntry = m_list.m_sampleList.front();
            ++m_sampleNumber;
            m_host.Post(TransferStep::SendNextSample, 0);
            return;
        }
        if (m_list.m_sampleList.empty()) m_list.m_nNextNumber = 1;
        m_result.outcome = m_endAfterSample ? BatchOutcome::Cancelled : BatchOutcome::Completed;
    } else if (m_result.outcome == BatchOutcome::None) {
        m_result.outcome = BatchOutcome::Failed;
    }
    EndBatch();
}

void CBatchTransfer::EndBatch() {
    m_list.RebuildRows();
    m_host.ListChanged();
    m_host.ShowProgressControls(false);
    m_pWaveFile.reset();
    m_pSampleData = nullptr;
    if (m_pScsiPort != nullptr) m_pScsiPort->m_cancelWait = nullptr;
    m_running = false;
    m_cancelRequested = false;
    EnablePageControls(true);
    m_list.UpdateCounts(false);
    m_result.remaining = int(m_list.m_sampleList.size());
    Ended();
}

void CBatchTransfer::Ended() {
    m_locks.reset();
    m_host.BatchEnded(m_result);
}

void CBatchTransfer::EnablePageControls(bool enable) {
    m_host.AllowPageSwitch(enable);
    m_host.EnableControls(enable);
}
