// The steps of one sample: header, begin, packets and their replies.
#include <cmath>
#include <cstdint>

#include "base/CancelToken.h"
#include "base/CancellableSleep.h"
#include "conversation/CSamplerConversation.h"
#include "conversation/ConversationTexts.h"
#include "samples/CWaveFile.h"
#include "samples/EntryLoop.h"
#include "samples/LoopCheck.h"
#include "samples/SamplePitch.h"
#include "scsi/CScsiPort.h"
#include "scsi/DebugTrace.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"
#include "smdi/SmdiReplies.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/TransferTexts.h"

namespace {

constexpr uint32_t kPacketHeaderBytes = 14; // header and packet number

int32_t PacketCount(uint32_t words, uint32_t packetLength) {
    // A packet carries at most (length - 2) bytes in all, 14 of them header.
    uint64_t perPacket = uint64_t(packetLength) - 2 - kPacketHeaderBytes;
    uint64_t count = (uint64_t(words) * 2 + perPacket - 1) / perPacket;
    return count > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(count);
}

// Where the audio of an open file starts.
uint64_t DataOffset(const CWaveFile& file) {
    return uint64_t(file.m_pCursor - file.m_file.m_pView);
}

} // namespace

void CBatchTransfer::FailReply(const char* step, std::string (*stepError)(uint32_t), uint32_t code,
                               SamplerRequest request, const SampleEntry* header) {
    SamplerResult why;
    m_conversation->Unexpected(step, code, m_reply, sizeof m_reply, request, why);
    // The step's own words, with the sampler's reason when it gave one.
    why.message = stepError(code);
    if (why.rejection != 0 || why.rejectionSub != 0)
        why.message += ConversationTexts::Reason(why.rejection, why.rejectionSub);
    if (header != nullptr && IsRefusal(why.error) && why.error != SamplerError::BulkProtect) {
        // A refused header whose loop does not fit is about the loop first; so is one refused as not
        // supported while the file loops other than forward (sent as forward, the only loop it plays).
        if (LoopDoesNotFit(*header)) {
            why.error = SamplerError::LoopPoints;
            why.message = TransferTexts::LoopRefused(header->m_strName, LoopProblem(*header), why.message);
        } else if (why.error == SamplerError::UnsupportedFormat && why.rejection == 0x0002 &&
                   header->m_nLoopMode != 1 && header->m_nFileLoopType != kLoopTypeForward) {
            why.error = SamplerError::LoopType;
        }
        why.advice = SamplerAdviceFor(why.error);
    }
    Fail(why, true);
}

bool CBatchTransfer::Exchange(const char* what, const std::function<uint8_t()>& send, uint32_t& code,
                              SampleEnd& end) {
    SamplerResult why;
    if (m_conversation->Exchange(what, send, m_reply, sizeof m_reply, code, why)) return true;
    end = why.outcome == SamplerOutcome::Cancelled ? SampleEnd::Cancelled : SampleEnd::Failed;
    if (end == SampleEnd::Failed) Fail(why, true);
    return false;
}

void CBatchTransfer::AbortProcedure() {
    const bool inProcedure = m_inProcedure;
    m_inProcedure = false;
    if (inProcedure) m_conversation->Abort();
}

CBatchTransfer::SampleEnd CBatchTransfer::SendSample(const SampleEntry& entry, int number) {
    m_wordIndex = 0;
    m_wordCount = 0;
    m_packetNumber = 0;
    m_packetCount = 0;
    m_packetPos = 0;
    uint64_t dataOffset = 0;
    {
        CWaveFile file;
        if (file.Open(entry.SendPath()) != 0) {
            Fail(TransferTexts::CannotOpenFile(entry.m_strPath), SamplerError::FileMissing, 0, false);
            return SampleEnd::Failed;
        }
        // Whole frames only: a stereo file with a lone last word sends length x channels words.
        uint64_t wordCount = uint64_t(entry.m_nFrames) * entry.m_nChannels;
        uint64_t audioWords = wordCount >= entry.m_nPadWords ? wordCount - entry.m_nPadWords : 0;
        // The file is read again: it must still hold what the list promised.
        if (wordCount > UINT32_MAX || wordCount < entry.m_nPadWords || file.Channels() != entry.m_nChannels ||
            file.BitsPerSample() != 16 || file.m_pCursor == nullptr ||
            uint64_t(file.DataSize()) / 2 < audioWords || entry.m_nSampleRate == 0) {
            Fail(TransferTexts::FileChanged(entry.m_strPath), SamplerError::FileChanged, 0, false);
            return SampleEnd::Failed;
        }
        m_wordCount = uint32_t(wordCount);
        dataOffset = DataOffset(file);
    }
    // The mapping is gone here: the packets read the file as it is when they go.
    if (!m_reader.Open(entry.SendPath(), dataOffset)) {
        Fail(TransferTexts::CannotOpenFile(entry.m_strPath), SamplerError::FileMissing, 0, false);
        return SampleEnd::Failed;
    }
    // A converted sample is the cache's own file: it is read in large blocks.
    m_reader.ReadInBlocks(entry.IsConverted() ? uint64_t(m_wordCount - entry.m_nPadWords) * 2 : 0);

    uint32_t period = 1000000000u / entry.m_nSampleRate;
    std::string name = entry.m_strName.substr(0, kSamplerNameLength);
    uint32_t code = 0;
    SampleEnd end = SampleEnd::Failed;
    if (!Exchange(
            "Sample Header",
            [&] {
                return SendSampleHeader(*m_pScsiPort, uint32_t(number), entry.m_nBitsPerSample,
                                        entry.m_nChannels, period, entry.m_nFrames, entry.m_nLoopStart,
                                        entry.m_nLoopEnd, SamplerLoopControl(entry), entry.m_nRootKey,
                                        uint32_t(uint16_t(HeaderFineCents(entry.m_dFineCents))),
                                        uint8_t(name.size()), name.c_str());
            },
            code, end))
        return end;
    if (code != SMDIM_TRANSFERACKNOWLEDGE) {
        FailReply("Sample Header", TransferTexts::SampleHeaderError, code, SamplerRequest::SampleHeader,
                  &entry);
        return SampleEnd::Failed;
    }
    m_inProcedure = true;

    uint32_t sampleNumber = 0;
    m_packetLength = 0;
    if (!SmdiReplyField24(m_reply, sizeof m_reply, 11, sampleNumber) ||
        !SmdiReplyField24(m_reply, sizeof m_reply, 14, m_packetLength))
        m_packetLength = 0;
    if (m_packetLength < kSmdiMinPacketLength) {
        Fail(TransferTexts::PacketLengthTooSmall(m_packetLength), SamplerError::BadReply, code, true);
        AbortProcedure();
        return SampleEnd::Failed;
    }
    m_packetNumber = 0;
    m_highBytePending = true;
    m_packetCount = PacketCount(m_wordCount, m_packetLength);
    ReportProgress(true);

    if (!Exchange(
            "Begin Sample Transfer",
            [&] { return SendBeginSampleTransfer(*m_pScsiPort, sampleNumber, m_packetLength); }, code, end)) {
        AbortProcedure();
        return end;
    }
    if (code != SMDIM_SENDNEXTPACKET) {
        FailReply("Begin Sample Transfer", TransferTexts::BeginTransferError, code,
                  SamplerRequest::InProcedure);
        AbortProcedure();
        return SampleEnd::Failed;
    }
    SmdiReplyField24(m_reply, sizeof m_reply, 11, m_packetNumber);
    DebugTracef("Next PaketNumber: %u\n", unsigned(m_packetNumber));
    m_wordIndex = 0;
    m_padWords = entry.m_nPadWords;
    end = SendPackets(entry);
    m_reader.Close();
    if (end != SampleEnd::Sent) AbortProcedure();
    m_inProcedure = false;
    return end;
}

CBatchTransfer::SampleEnd CBatchTransfer::SendPackets(const SampleEntry& entry) {
    const uint32_t payload = m_packetLength - 2 - kPacketHeaderBytes;
    const uint32_t dataWords = m_wordCount - m_padWords;
    // A packet may start with the low byte of a word begun in the one before.
    const uint32_t maxWords = payload / 2 + 2;
    m_packetBytes.resize(size_t(maxWords) * 2);
    for (;;) {
        // Only this packet's words are read, each time from the file as it is now.
        const uint32_t first = m_wordIndex;
        const uint32_t readWords = first < dataWords ? std::min(maxWords, dataWords - first) : 0;
        if (readWords > 0 && !m_reader.Take(uint64_t(first) * 2, m_packetBytes.data(), readWords * 2)) {
            Fail(TransferTexts::FileShrank(entry.m_strPath, uint64_t(first) * 2, uint64_t(dataWords) * 2),
                 SamplerError::FileShrank, 0, false);
            return SampleEnd::Failed;
        }
        uint32_t index = 0;
        const uint32_t count = m_wordCount - first;
        const uint8_t pad = first < dataWords ? m_padWords : uint8_t(count);
        uint32_t code = 0;
        SampleEnd end = SampleEnd::Failed;
        const bool answered = Exchange(
            "Data Packet",
            [&] {
                const uint8_t status =
                    SendDataPacket(*m_pScsiPort, m_packetNumber, m_packetLength, index, pad,
                                   readWords > 0 ? m_packetBytes.data() : nullptr, count, m_highBytePending);
                m_wordIndex = first + index;
                if (status == SS_COMP && m_packetPauseMs > 0)
                    SleepUnlessCancelled(m_packetPauseMs, *m_pCancel);
                return status;
            },
            code, end);
        if (!answered) return end;
        const bool complete = m_wordIndex >= m_wordCount;
        if (code == SMDIM_ENDOFPROCEDURE) {
            m_inProcedure = false;
            // Only the end after the last packet means the sampler holds the whole sample.
            if (complete) return SampleEnd::Sent;
            Fail(TransferTexts::EndedEarly(entry.m_strName, uint64_t(m_wordIndex) * 2,
                                           uint64_t(m_wordCount) * 2),
                 SamplerError::EndedEarly, code, true);
            return SampleEnd::Failed;
        }
        // A sample that the sampler has just completed is not taken back into the list; any other
        // reply under Cancel ends the sample here.
        if (m_pCancel->IsCancelled()) return SampleEnd::Cancelled;

        ++m_packetPos;
        if (m_packetPos > m_packetCount) m_packetPos = m_packetCount;
        ReportProgress();
        const uint32_t expected = (m_packetNumber + 1) & 0xFFFFFFu;
        uint32_t asked = 0;
        const bool hasNumber = SmdiReplyField24(m_reply, sizeof m_reply, 11, asked);
        m_packetNumber = asked;
        DebugTracef("Ask for Next PaketNumber: %u\n", unsigned(m_packetNumber));
        if (code != SMDIM_SENDNEXTPACKET || !hasNumber) {
            FailReply("Data Packet", TransferTexts::DataPacketError, code, SamplerRequest::InProcedure);
            return SampleEnd::Failed;
        }
        // The words already sent cannot be sent again: any other number would put data in the wrong place.
        if (complete) {
            Fail(TransferTexts::NoMoreData(asked), SamplerError::BadReply, code, true);
            return SampleEnd::Failed;
        }
        if (asked != expected) {
            Fail(TransferTexts::UnexpectedPacketNumber(asked, expected), SamplerError::BadReply, code, true);
            return SampleEnd::Failed;
        }
    }
}
