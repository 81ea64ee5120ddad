// The steps of one sample: header, begin, packets and their replies.
#include <cmath>
#include <cstdint>

#include "base/CancelToken.h"
#include "base/CancellableSleep.h"
#include "detect/CSamplerSearch.h"
#include "samples/CWaveFile.h"
#include "samples/EntryLoop.h"
#include "samples/LoopCheck.h"
#include "samples/SamplePitch.h"
#include "scsi/CScsiPort.h"
#include "scsi/DebugTrace.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiReplies.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/TransferTexts.h"

namespace {

constexpr uint32_t kPacketHeaderBytes = 14; // header and packet number
constexpr uint32_t kMaxNameLength = 16;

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

void CBatchTransfer::FailScsi(const std::string& what) {
    // The device may have gone or been replaced: nothing more goes to this address until a new search.
    m_search.ForgetIdentification();
    Fail({TransferTexts::ScsiError(what.c_str(), m_pScsiPort->LastErrorText()), BatchError::Scsi,
          BatchAdvice::SearchAgain},
         0, true);
}

void CBatchTransfer::FailReply(std::string (*plain)(uint32_t),
                               std::string (*rejected)(uint32_t, uint16_t, uint16_t), uint32_t code) {
    uint16_t rejection = 0;
    uint16_t subCode = 0;
    if (code == SMDIM_MESSAGEREJECT && ParseRejectReply(m_reply, sizeof m_reply, rejection, subCode)) {
        Fail({rejected(code, rejection, subCode), BatchError::Rejected, BatchAdvice::TryAgain}, code, true);
        m_result.rejection = rejection;
        m_result.rejectionSub = subCode;
        return;
    }
    Fail({plain(code), code == SMDIM_MESSAGEREJECT ? BatchError::Rejected : BatchError::Unexpected,
          BatchAdvice::TryAgain},
         code, true);
}

bool CBatchTransfer::TakeReply(const std::string& what, uint32_t& code, SampleEnd& end) {
    code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
    if (code == SMDI_CANCELLED) {
        m_replyOwed = true;
        end = SampleEnd::Cancelled;
        return false;
    }
    if (m_pScsiPort->LastRequest().SRB_Status != SS_COMP) {
        FailScsi("reply to the " + what);
        end = SampleEnd::Failed;
        return false;
    }
    if (code == SMDI_WAIT_TIMEOUT) {
        m_replyOwed = true;
        Fail({TransferTexts::WaitGaveUp(what.c_str()), BatchError::WaitGaveUp, BatchAdvice::TryAgain}, code,
             true);
        end = SampleEnd::Failed;
        return false;
    }
    return true;
}

void CBatchTransfer::AbortProcedure() {
    const bool inProcedure = m_inProcedure;
    m_inProcedure = false;
    if (!inProcedure) return;
    // A sampler that still owes a reply refuses every SEND; one that failed on the bus is no longer
    // known to be the sampler. The next Master Identify ends the procedure in both cases.
    if (m_replyOwed || !m_search.IsSamplerIdentified(*m_pScsiPort)) {
        DebugTrace("Abort Procedure not sent\n");
        return;
    }
    if (m_pScsiPort->SendAbortProcedure() != SS_COMP) {
        DebugTracef("Abort Procedure failed: %s\n", m_pScsiPort->LastErrorText().c_str());
        return;
    }
    const uint32_t code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
    if (code == SMDI_CANCELLED || code == SMDI_WAIT_TIMEOUT) m_replyOwed = true;
    if (code != SMDIM_ACK)
        DebugTracef("Abort Procedure answered 0x%x: %s\n", unsigned(code),
                    m_pScsiPort->LastErrorText().c_str());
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
            Fail({TransferTexts::CannotOpenFile(entry.m_strPath), BatchError::FileMissing,
                  BatchAdvice::CheckFile},
                 0, false);
            return SampleEnd::Failed;
        }
        // Whole frames only: a stereo file with a lone last word sends length x channels words.
        uint64_t wordCount = uint64_t(entry.m_nFrames) * entry.m_nChannels;
        uint64_t audioWords = wordCount >= entry.m_nPadWords ? wordCount - entry.m_nPadWords : 0;
        // The file is read again: it must still hold what the list promised.
        if (wordCount > UINT32_MAX || wordCount < entry.m_nPadWords || file.Channels() != entry.m_nChannels ||
            file.BitsPerSample() != 16 || file.m_pCursor == nullptr ||
            uint64_t(file.DataSize()) / 2 < audioWords || entry.m_nSampleRate == 0) {
            Fail({TransferTexts::FileChanged(entry.m_strPath), BatchError::FileChanged,
                  BatchAdvice::CheckFile},
                 0, false);
            return SampleEnd::Failed;
        }
        m_wordCount = uint32_t(wordCount);
        dataOffset = DataOffset(file);
    }
    // The mapping is gone here: the packets read the file as it is when they go.
    if (!m_reader.Open(entry.SendPath(), dataOffset)) {
        Fail(
            {TransferTexts::CannotOpenFile(entry.m_strPath), BatchError::FileMissing, BatchAdvice::CheckFile},
            0, false);
        return SampleEnd::Failed;
    }

    uint32_t period = 1000000000u / entry.m_nSampleRate;
    std::string name = entry.m_strName.substr(0, kMaxNameLength);
    uint8_t status = m_pScsiPort->SendSampleHeader(
        uint32_t(number), entry.m_nBitsPerSample, entry.m_nChannels, period, entry.m_nFrames,
        entry.m_nLoopStart, entry.m_nLoopEnd, SamplerLoopControl(entry), entry.m_nRootKey,
        uint32_t(uint16_t(HeaderFineCents(entry.m_dFineCents))), uint8_t(name.size()), name.c_str());
    if (status != SS_COMP) {
        FailScsi("Sample Header");
        return SampleEnd::Failed;
    }

    uint32_t code = 0;
    SampleEnd end = SampleEnd::Failed;
    if (!TakeReply("Sample Header", code, end)) return end;
    if (code != SMDIM_TRANSFERACKNOWLEDGE) {
        if (code != SMDIM_MESSAGEREJECT) {
            Fail({TransferTexts::SampleHeaderError(code), BatchError::Unexpected, BatchAdvice::TryAgain},
                 code, true);
            return SampleEnd::Failed;
        }
        // The sampler's refusal of a header says what to do itself (bulk protection, the loop points).
        uint16_t rejection = 0;
        uint16_t subCode = 0;
        const bool parsed = ParseRejectReply(m_reply, sizeof m_reply, rejection, subCode);
        std::string text =
            parsed ? TransferTexts::BulkProtect(rejection, subCode) : TransferTexts::BulkProtect();
        if (LoopDoesNotFit(entry))
            text = TransferTexts::LoopRefused(entry.m_strName, LoopProblem(entry), text);
        Fail({text, BatchError::Rejected, BatchAdvice::None}, code, true);
        m_result.rejection = rejection;
        m_result.rejectionSub = subCode;
        return SampleEnd::Failed;
    }
    m_inProcedure = true;

    uint32_t sampleNumber = 0;
    m_packetLength = 0;
    if (!SmdiReplyField24(m_reply, sizeof m_reply, 11, sampleNumber) ||
        !SmdiReplyField24(m_reply, sizeof m_reply, 14, m_packetLength))
        m_packetLength = 0;
    if (m_packetLength < kSmdiMinPacketLength) {
        Fail({TransferTexts::PacketLengthTooSmall(m_packetLength), BatchError::BadReply,
              BatchAdvice::TryAgain},
             code, true);
        AbortProcedure();
        return SampleEnd::Failed;
    }
    m_packetNumber = 0;
    m_highBytePending = true;
    m_packetCount = PacketCount(m_wordCount, m_packetLength);
    ReportProgress(true);

    status = m_pScsiPort->SendBeginSampleTransfer(sampleNumber, m_packetLength);
    if (status != SS_COMP) {
        FailScsi("Begin Sample Transfer");
        return SampleEnd::Failed;
    }
    if (!TakeReply("Begin Sample Transfer", code, end)) {
        AbortProcedure();
        return end;
    }
    if (code != SMDIM_SENDNEXTPACKET) {
        FailReply(TransferTexts::BeginTransferError, TransferTexts::BeginTransferError, code);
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
        if (readWords > 0 && !m_reader.Read(uint64_t(first) * 2, m_packetBytes.data(), readWords * 2)) {
            Fail({TransferTexts::FileShrank(entry.m_strPath, uint64_t(first) * 2, uint64_t(dataWords) * 2),
                  BatchError::FileShrank, BatchAdvice::CheckFile},
                 0, false);
            return SampleEnd::Failed;
        }
        uint32_t index = 0;
        const uint32_t count = m_wordCount - first;
        const uint8_t pad = first < dataWords ? m_padWords : uint8_t(count);
        const uint8_t status = m_pScsiPort->SendDataPacket(m_packetNumber, m_packetLength, index, pad,
                                                           readWords > 0 ? m_packetBytes.data() : nullptr,
                                                           count, m_highBytePending);
        m_wordIndex = first + index;
        if (status != SS_COMP) {
            FailScsi("Data Packet");
            return SampleEnd::Failed;
        }
        if (m_packetPauseMs > 0) SleepUnlessCancelled(m_packetPauseMs, *m_pCancel);

        const uint32_t code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
        const bool received = m_pScsiPort->LastRequest().SRB_Status == SS_COMP;
        const bool complete = m_wordIndex >= m_wordCount;
        if (code == SMDI_CANCELLED) {
            m_replyOwed = true;
            return SampleEnd::Cancelled;
        }
        if (!received) {
            FailScsi("reply to a Data Packet");
            return SampleEnd::Failed;
        }
        if (code == SMDI_WAIT_TIMEOUT) {
            m_replyOwed = true;
            Fail({TransferTexts::WaitGaveUp("Data Packet"), BatchError::WaitGaveUp, BatchAdvice::TryAgain},
                 code, true);
            return SampleEnd::Failed;
        }
        if (code == SMDIM_ENDOFPROCEDURE) {
            m_inProcedure = false;
            // Only the end after the last packet means the sampler holds the whole sample.
            if (complete) return SampleEnd::Sent;
            Fail({TransferTexts::EndedEarly(entry.m_strName, uint64_t(m_wordIndex) * 2,
                                            uint64_t(m_wordCount) * 2),
                  BatchError::EndedEarly, BatchAdvice::TryAgain},
                 code, true);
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
            FailReply(TransferTexts::DataPacketError, TransferTexts::DataPacketError, code);
            return SampleEnd::Failed;
        }
        // The words already sent cannot be sent again: any other number would put data in the wrong place.
        if (complete) {
            Fail({TransferTexts::NoMoreData(asked), BatchError::BadReply, BatchAdvice::TryAgain}, code, true);
            return SampleEnd::Failed;
        }
        if (asked != expected) {
            Fail({TransferTexts::UnexpectedPacketNumber(asked, expected), BatchError::BadReply,
                  BatchAdvice::TryAgain},
                 code, true);
            return SampleEnd::Failed;
        }
    }
}
