#include "transfer/CBatchTransfer.h"

#include <algorithm>

#include "base/CancelToken.h"
#include "base/CancellableSleep.h"
#include "detect/CSamplerSearch.h"
#include "detect/IScsiPortHolder.h"
#include "samples/CSampleList.h"
#include "scsi/CScsiPort.h"
#include "scsi/ScsiWaitHooks.h"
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

// The port's Wait hooks belong to the batch while it runs; the caller's are kept and put back.
class WaitHooks {
  public:
    WaitHooks(CScsiPort& port, ITransferObserver& observer, const CancelToken& cancel) : m_hooks(port) {
        m_hooks.SetCancel([&cancel] { return cancel.IsCancelled(); });
        m_hooks.SetSleep([this, &observer, &cancel](uint32_t ms) {
            observer.OnSamplerBusy(++m_waits);
            if (m_hooks.EarlierSleep())
                m_hooks.EarlierSleep()(ms);
            else
                SleepUnlessCancelled(int(ms), cancel);
        });
    }
    // A reply other than Wait ends a run of Waits.
    void Reset() { m_waits = 0; }

  private:
    CScsiWaitHooks m_hooks;
    int m_waits = 0;
};

} // namespace

CBatchTransfer::CBatchTransfer(CSampleList& list, IScsiPortHolder& ports, CSamplerSearch& search)
    : m_list(list), m_ports(ports), m_search(search) {}

CBatchTransfer::~CBatchTransfer() = default;

int CBatchTransfer::ContinueNumber() const {
    if (m_continueNumber <= 1) return 1;
    // The numbers stay meaningful while the entries left behind keep their order and come before any
    // file added since; erasing some of them leaves gaps, never a second sample under one number.
    size_t next = 0; // continuePaths before this index are placed
    bool added = false;
    for (const auto& entry : m_list.m_sampleList) {
        auto begin = m_continuePaths.begin();
        auto found = std::find(begin + long(next), m_continuePaths.end(), entry.m_strPath);
        if (found != m_continuePaths.end()) {
            if (added) return 1;
            next = size_t(found - begin) + 1;
        } else if (std::find(begin, begin + long(next), entry.m_strPath) != begin + long(next)) {
            return 1; // moved before an entry it followed
        } else {
            added = true;
        }
    }
    return m_continueNumber;
}

BatchResult CBatchTransfer::Run(ITransferObserver& observer, const CancelToken& cancel) {
    if (m_running) return BatchResult{};
    m_running = true;
    m_pObserver = &observer;
    m_pCancel = &cancel;
    m_result = BatchResult{};
    m_samplesDone = 0;
    m_samplesTotal = 0;
    m_inProcedure = false;
    m_replyOwed = false;
    observer.OnStateChanged(TransferState::Locked);

    const std::vector<SampleEntry> entries(m_list.m_sampleList.begin(), m_list.m_sampleList.end());
    m_result.remaining = int(entries.size());
    m_result.startNumber = m_startNumber > 0 ? m_startNumber : ContinueNumber();
    m_pScsiPort = m_ports.GetScsiPort();
    if (BeginBatch() == 0) {
        m_running = false;
        return m_result;
    }
    WaitHooks hooks(*m_pScsiPort, observer, cancel);
    if (!Identify()) {
        m_running = false;
        return m_result;
    }

    observer.OnStateChanged(TransferState::Sending);
    m_samplesTotal = int32_t(entries.size());
    m_bytesTotal = 0;
    for (const auto& e : entries)
        m_bytesTotal += uint64_t(e.m_nFrames) * e.m_nChannels * 2;
    m_bytesBefore = 0;
    m_started = std::chrono::steady_clock::now();
    m_packetPos = 0;
    m_packetCount = 0;
    m_name = entries.front().m_strName;
    ReportProgress();

    int number = m_result.startNumber;
    for (const SampleEntry& entry : entries) {
        // Between two samples Cancel sends nothing more.
        if (cancel.IsCancelled()) {
            m_result.outcome = BatchOutcome::Cancelled;
            break;
        }
        hooks.Reset();
        m_name = entry.m_strName;
        const SampleEnd end = SendSample(entry, number);
        m_packetPos = 0;
        ++m_samplesDone;
        m_bytesBefore += uint64_t(entry.m_nFrames) * entry.m_nChannels * 2;
        if (end == SampleEnd::Sent) {
            SentSample sent{number, entry.m_strName, entry.m_strPath};
            m_result.sent.push_back(sent);
            --m_result.remaining;
            observer.OnSampleSent(sent);
        }
        ReportProgress();
        if (end == SampleEnd::Cancelled) m_result.outcome = BatchOutcome::Cancelled;
        if (end == SampleEnd::Failed && m_result.outcome == BatchOutcome::None)
            m_result.outcome = BatchOutcome::Failed;
        if (end != SampleEnd::Sent) break;
        ++number;
    }
    if (m_result.outcome == BatchOutcome::None) m_result.outcome = BatchOutcome::Completed;

    // An early end leaves its next number behind, so a second Transfer does not overwrite the first.
    const int next = m_result.startNumber + int(m_result.sent.size());
    if (m_result.outcome != BatchOutcome::Completed && next > 1) {
        m_continueNumber = next;
        m_continuePaths.clear();
        for (size_t i = m_result.sent.size(); i < entries.size(); ++i)
            m_continuePaths.push_back(entries[i].m_strPath);
        m_result.nextNumber = next;
        m_result.continueNote = TransferTexts::ContinueNote(m_result.startNumber, next);
    } else {
        m_continueNumber = 0;
        m_continuePaths.clear();
    }
    EndBatch();
    m_running = false;
    return m_result;
}

int CBatchTransfer::BeginBatch() {
    auto refuse = [this](const std::string& text, BatchError error, BatchAdvice advice) {
        m_result.outcome = BatchOutcome::Refused;
        m_result.message = text;
        m_result.error = error;
        m_result.advice = advice;
        m_pObserver->OnStateChanged(TransferState::Idle);
        m_pObserver->OnMessage({text, error, advice});
        Ended();
        return 0;
    };
    // SEND (6) to anything but the identified sampler could be a write to a disk.
    if (m_pScsiPort == nullptr || !m_search.IsSamplerIdentified(*m_pScsiPort))
        return refuse(TransferTexts::NoSamplerIdentified(), BatchError::NoSampler, BatchAdvice::SearchAgain);
    if (m_list.m_sampleList.empty())
        return refuse(TransferTexts::NothingToSend(), BatchError::NothingToSend, BatchAdvice::FixList);
    for (const auto& entry : m_list.m_sampleList) {
        if (!entry.m_bValid || entry.m_nChannels == 0 || entry.m_nSampleRate == 0)
            return refuse(TransferTexts::InvalidEntries(), BatchError::InvalidEntries, BatchAdvice::FixList);
    }
    // The header carries the low 8 bits of the key: 316 would arrive as 60, 65512 as junk.
    for (const auto& entry : m_list.m_sampleList) {
        if (entry.m_nRootKey > 127)
            return refuse(TransferTexts::RootKeyOutOfRange(entry.m_strName, entry.m_nRootKey),
                          BatchError::RootKey, BatchAdvice::FixList);
    }
    // Sample numbers are 24 bits wide.
    if (m_result.startNumber + int64_t(m_list.m_sampleList.size()) - 1 > 0xFFFFFF)
        return refuse(TransferTexts::StartNumberTooHigh(m_result.startNumber), BatchError::StartNumber,
                      BatchAdvice::FixList);
    // Another program talking to the sampler now would mix its messages with ours.
    std::string inUse;
    m_locks = m_pScsiPort->LockDevice(m_pScsiPort->m_haId, m_pScsiPort->m_target, m_pScsiPort->m_lun, inUse);
    if (!m_locks)
        return refuse(TransferTexts::SamplerInUse(inUse), BatchError::SamplerInUse,
                      BatchAdvice::WaitForOther);
    return 1;
}

bool CBatchTransfer::Identify() {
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
    TransferMessage message;
    if (status != SS_COMP)
        message = {TransferTexts::ScsiError("Master Identify", m_pScsiPort->LastErrorText()),
                   BatchError::Scsi, BatchAdvice::SearchAgain};
    else if (m_pScsiPort->LastRequest().SRB_Status != SS_COMP)
        message = {TransferTexts::ScsiError("reply to Master Identify", m_pScsiPort->LastErrorText()),
                   BatchError::Scsi, BatchAdvice::SearchAgain};
    else if (code == SMDI_WAIT_TIMEOUT)
        message = {TransferTexts::WaitGaveUp("Master Identify"), BatchError::WaitGaveUp,
                   BatchAdvice::TryAgain};
    else if (code != SMDIM_SLAVEIDENTIFY && code != SMDI_CANCELLED)
        message = {TransferTexts::CommunicationError(code),
                   code == SMDIM_MESSAGEREJECT ? BatchError::Rejected : BatchError::Unexpected,
                   BatchAdvice::TryAgain};
    if (message.error == BatchError::None && code == SMDIM_SLAVEIDENTIFY && !m_pCancel->IsCancelled())
        return true;

    if (message.error == BatchError::None) {
        m_result.outcome = BatchOutcome::Cancelled;
        m_pObserver->OnStateChanged(TransferState::Idle);
        Ended();
        return false;
    }
    if (status != SS_COMP || m_pScsiPort->LastRequest().SRB_Status != SS_COMP)
        m_search.ForgetIdentification();
    m_result.outcome = BatchOutcome::Failed;
    m_result.message = message.text;
    m_result.error = message.error;
    m_result.advice = message.advice;
    m_result.code = code;
    // Not verified first, then the page is unlocked, then the text.
    m_pObserver->OnNotVerified();
    m_pObserver->OnStateChanged(TransferState::Idle);
    m_pObserver->OnMessage(message);
    Ended();
    return false;
}

void CBatchTransfer::Fail(const TransferMessage& message, uint32_t code, bool notVerified) {
    m_result.outcome = BatchOutcome::Failed;
    m_result.message = message.text;
    m_result.error = message.error;
    m_result.advice = message.advice;
    m_result.code = code;
    m_pObserver->OnMessage(message);
    if (notVerified) m_pObserver->OnNotVerified();
}

void CBatchTransfer::EndBatch() {
    m_reader.Close();
    m_pObserver->OnStateChanged(TransferState::Idle);
    Ended();
}

void CBatchTransfer::Ended() {
    m_locks.reset();
    m_pObserver->OnBatchEnded(m_result);
}

void CBatchTransfer::ReportProgress(bool newSample) {
    TransferProgress p;
    OperationProgress& op = p.progress;
    op.item = std::min(m_samplesDone + 1, m_samplesTotal);
    op.itemCount = m_samplesTotal;
    op.packet = m_packetPos;
    op.packetCount = m_packetCount;
    const uint64_t sampleBytes = std::min<uint64_t>(uint64_t(m_wordIndex) * 2, uint64_t(m_wordCount) * 2);
    op.bytesDone = std::min(m_bytesTotal, m_bytesBefore + (m_packetPos > 0 ? sampleBytes : 0));
    op.bytesTotal = m_bytesTotal;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    // Under a tenth of a second says nothing about the rate.
    if (seconds >= 0.1 && op.bytesDone > 0) {
        op.bytesPerSecond = double(op.bytesDone) / seconds;
        op.secondsLeft = double(op.bytesTotal - op.bytesDone) / op.bytesPerSecond;
    }
    // Before the first header the packet label keeps what it showed.
    if (m_packetCount > 0 || newSample)
        p.packetLabel = TransferTexts::PacketLabel(int32_t(m_packetNumber), m_packetCount);
    p.totalLabel = TransferTexts::TotalLabel(m_samplesDone, m_samplesTotal);
    p.name = m_name;
    p.packetPos = m_packetPos;
    p.samplesDone = m_samplesDone;
    p.newSample = newSample;
    m_pObserver->OnProgress(p);
}
