#include "transfer/CBatchTransfer.h"

#include <algorithm>

#include "base/CancelToken.h"
#include "conversation/CSamplerConversation.h"
#include "conversation/ConversationTexts.h"
#include "detect/IScsiPortHolder.h"
#include "samples/CSampleList.h"
#include "transfer/TransferTexts.h"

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
    observer.OnStateChanged(TransferState::Locked);

    const std::vector<SampleEntry> entries(m_list.m_sampleList.begin(), m_list.m_sampleList.end());
    m_result.remaining = int(entries.size());
    m_result.startNumber = m_startNumber > 0 ? m_startNumber : ContinueNumber();
    m_pScsiPort = m_ports.GetScsiPort();
    if (!BeginBatch()) {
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

    RememberWhereItStopped(m_result, entries);
    EndBatch();
    m_running = false;
    return m_result;
}

void CBatchTransfer::RememberWhereItStopped(BatchResult& result, const std::vector<SampleEntry>& entries) {
    // An early end leaves its next number behind, so a second Transfer does not overwrite the first.
    const int next = result.startNumber + int(result.sent.size());
    if (result.outcome != BatchOutcome::Completed && next > 1) {
        m_continueNumber = next;
        m_continuePaths.clear();
        for (size_t i = result.sent.size(); i < entries.size(); ++i)
            m_continuePaths.push_back(entries[i].m_strPath);
        result.nextNumber = next;
        result.continueNote = TransferTexts::ContinueNote(result.startNumber, next);
    } else {
        m_continueNumber = 0;
        m_continuePaths.clear();
    }
}

bool CBatchTransfer::BeginBatch() {
    auto refuse = [this](const std::string& text, SamplerError error) {
        m_result.outcome = BatchOutcome::Refused;
        m_result.message = text;
        m_result.error = error;
        m_result.advice = SamplerAdviceFor(error);
        m_pObserver->OnStateChanged(TransferState::Idle);
        m_pObserver->OnMessage({text, error, m_result.advice});
        Ended();
        return false;
    };
    if (m_pScsiPort != nullptr)
        m_conversation = std::make_unique<CSamplerConversation>(*m_pScsiPort, m_search, *m_pCancel);
    if (!m_conversation || !m_conversation->Admitted())
        return refuse(ConversationTexts::NoSamplerIdentified(), SamplerError::NoSampler);
    if (m_list.m_sampleList.empty())
        return refuse(TransferTexts::NothingToSend(), SamplerError::NothingToSend);
    for (const auto& entry : m_list.m_sampleList) {
        if (!entry.m_bValid || entry.m_nChannels == 0 || entry.m_nSampleRate == 0)
            return refuse(TransferTexts::InvalidEntries(), SamplerError::InvalidEntries);
    }
    // The header carries the low 8 bits of the key: 316 would arrive as 60, 65512 as junk.
    for (const auto& entry : m_list.m_sampleList) {
        if (entry.m_nRootKey > 127)
            return refuse(TransferTexts::RootKeyOutOfRange(entry.m_strName, entry.m_nRootKey),
                          SamplerError::RootKey);
    }
    // Sample numbers are 24 bits wide.
    if (m_result.startNumber + int64_t(m_list.m_sampleList.size()) - 1 > 0xFFFFFF)
        return refuse(TransferTexts::StartNumberTooHigh(m_result.startNumber), SamplerError::StartNumber);

    m_conversation->SetWaitObserver([this](int waits) { m_pObserver->OnSamplerBusy(waits); });
    SamplerResult opened;
    if (m_conversation->Open(opened)) return true;
    if (opened.outcome == SamplerOutcome::Refused) return refuse(opened.message, opened.error);
    if (opened.outcome == SamplerOutcome::Cancelled) {
        m_result.outcome = BatchOutcome::Cancelled;
        m_pObserver->OnStateChanged(TransferState::Idle);
        Ended();
        return false;
    }
    Record(opened);
    // Not verified first, then the page is unlocked, then the text.
    m_pObserver->OnNotVerified();
    m_pObserver->OnStateChanged(TransferState::Idle);
    m_pObserver->OnMessage({opened.message, opened.error, opened.advice});
    Ended();
    return false;
}

void CBatchTransfer::Record(const SamplerResult& result) {
    m_result.outcome = BatchOutcome::Failed;
    m_result.message = result.message;
    m_result.error = result.error;
    m_result.advice = result.advice;
    m_result.code = result.code;
    m_result.rejection = result.rejection;
    m_result.rejectionSub = result.rejectionSub;
}

void CBatchTransfer::Fail(const std::string& text, SamplerError error, uint32_t code, bool notVerified) {
    SamplerResult result;
    result.Fail(error, text, code);
    Fail(result, notVerified);
}

void CBatchTransfer::Fail(const SamplerResult& result, bool notVerified) {
    Record(result);
    m_pObserver->OnMessage({result.message, result.error, result.advice});
    if (notVerified) m_pObserver->OnNotVerified();
}

void CBatchTransfer::EndBatch() {
    m_reader.Close();
    m_pObserver->OnStateChanged(TransferState::Idle);
    Ended();
}

void CBatchTransfer::Ended() {
    m_conversation.reset();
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
    op.MeasureRate(seconds);
    // Before the first header the packet label keeps what it showed.
    p.packetKnown = m_packetCount > 0 || newSample;
    p.packetNumber = int32_t(m_packetNumber);
    p.name = m_name;
    p.packetPos = m_packetPos;
    p.samplesDone = m_samplesDone;
    p.newSample = newSample;
    m_pObserver->OnProgress(p);
}
