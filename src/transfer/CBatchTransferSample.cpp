// The steps of one sample: header, begin, packets and their replies.
#include <cmath>
#include <cstdint>

#include "detect/CSamplerSearch.h"
#include "samples/CWaveFile.h"
#include "samples/LoopCheck.h"
#include "scsi/CScsiPort.h"
#include "scsi/DebugTrace.h"
#include "smdi/SmdiCodes.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/TransferTexts.h"

namespace {

constexpr uint32_t kPacketHeaderBytes = 14; // header and packet number
constexpr uint32_t kMaxNameLength = 16;

// Whole cents toward zero; a fine tune that is no number at all is sent as 0.
uint32_t PitchFraction(double cents) {
    if (!std::isfinite(cents)) return 0;
    if (cents > 65535.0) cents = 65535.0;
    if (cents < -32768.0) cents = -32768.0;
    return uint32_t(int32_t(cents));
}

int32_t PacketCount(uint32_t words, uint32_t packetLength) {
    // A packet carries at most (length - 2) bytes in all, 14 of them header.
    uint64_t perPacket = uint64_t(packetLength) - 2 - kPacketHeaderBytes;
    uint64_t count = (uint64_t(words) * 2 + perPacket - 1) / perPacket;
    return count > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(count);
}

// The Message Reject body: rejection code and sub-code, when the reply holds them.
std::string RejectText(const uint8_t* reply, uint32_t length) {
    uint16_t rejection = 0;
    uint16_t subCode = 0;
    if (!SmdiRejectCodes(reply, length, rejection, subCode)) return TransferTexts::BulkProtect();
    return TransferTexts::BulkProtect(rejection, subCode);
}

// A reply other than the one awaited; a Message Reject names its reason.
std::string StepError(std::string (*plain)(uint32_t), std::string (*rejected)(uint32_t, uint16_t, uint16_t),
                      uint32_t code, const uint8_t* reply, uint32_t length) {
    uint16_t rejection = 0;
    uint16_t subCode = 0;
    if (code == SMDIM_MESSAGEREJECT && SmdiRejectCodes(reply, length, rejection, subCode))
        return rejected(code, rejection, subCode);
    return plain(code);
}

std::string BeginTransferError(uint32_t code, const uint8_t* reply, uint32_t length) {
    return StepError(TransferTexts::BeginTransferError, TransferTexts::BeginTransferError, code, reply,
                     length);
}

std::string DataPacketError(uint32_t code, const uint8_t* reply, uint32_t length) {
    return StepError(TransferTexts::DataPacketError, TransferTexts::DataPacketError, code, reply, length);
}

} // namespace

void CBatchTransfer::FailScsi(const char* what) {
    // The device may have gone or been replaced: nothing more goes to this address until a new search.
    m_search.ForgetIdentification();
    Fail(TransferTexts::ScsiError(what, m_pScsiPort->LastErrorText()), 0, true);
    FinishSample(true);
}

bool CBatchTransfer::TakeReply(const char* what, uint32_t& code) {
    code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
    if (code == SMDI_CANCELLED) {
        m_cancelRequested = false;
        m_result.outcome = BatchOutcome::Cancelled;
        FinishSample(true);
        return false;
    }
    if (m_pScsiPort->LastRequest().SRB_Status != SS_COMP) {
        FailScsi((std::string("reply to the ") + what).c_str());
        return false;
    }
    if (code == SMDI_WAIT_TIMEOUT) {
        Fail(TransferTexts::WaitGaveUp(what), code, true);
        FinishSample(true);
        return false;
    }
    return true;
}

void CBatchTransfer::SendCurrentSample() {
    const SampleEntry& entry = m_scratchEntry;
    m_pWaveFile = std::make_unique<CWaveFile>();
    m_pSampleData = nullptr;
    if (m_pWaveFile->Open(entry.SendPath()) != 0) {
        Fail(TransferTexts::CannotOpenFile(entry.m_strPath), 0, false);
        FinishSample(true);
        return;
    }
    // Whole frames only: a stereo file with a lone last word sends length x channels words.
    uint64_t wordCount = uint64_t(entry.m_nFrames) * entry.m_nChannels;
    uint64_t audioWords = wordCount >= entry.m_nPadWords ? wordCount - entry.m_nPadWords : 0;
    // The file is read again: it must still hold what the list promised, or the packets would read past it.
    if (wordCount > UINT32_MAX || wordCount < entry.m_nPadWords ||
        m_pWaveFile->Channels() != entry.m_nChannels || m_pWaveFile->BitsPerSample() != 16 ||
        m_pWaveFile->m_pCursor == nullptr || uint64_t(m_pWaveFile->DataSize()) / 2 < audioWords ||
        entry.m_nSampleRate == 0) {
        Fail(TransferTexts::FileChanged(entry.m_strPath), 0, false);
        FinishSample(true);
        return;
    }
    m_pSampleData = m_pWaveFile->m_pCursor;

    uint32_t period = 1000000000u / entry.m_nSampleRate;
    std::string name = entry.m_strName.substr(0, kMaxNameLength);
    uint8_t status = m_pScsiPort->SendSampleHeader(
        uint32_t(m_sampleNumber), entry.m_nBitsPerSample, entry.m_nChannels, period, entry.m_nFrames,
        entry.m_nLoopStart, entry.m_nLoopEnd, entry.m_nLoopMode, entry.m_nRootKey,
        PitchFraction(entry.m_dFineCents), uint8_t(name.size()), name.c_str());
    if (status != SS_COMP) return FailScsi("Sample Header");

    uint32_t code = 0;
    if (!TakeReply("Sample Header", code)) return;
    if (code != SMDIM_TRANSFERACKNOWLEDGE) {
        std::string text = TransferTexts::SampleHeaderError(code);
        if (code == SMDIM_MESSAGEREJECT) text = RejectText(m_reply, sizeof m_reply);
        if (code == SMDIM_MESSAGEREJECT && LoopDoesNotFit(entry))
            text = TransferTexts::LoopRefused(entry.m_strName, LoopProblem(entry), text);
        Fail(text, code, true);
        FinishSample(true);
        return;
    }

    uint32_t sampleNumber = 0;
    m_packetLength = 0;
    if (!SmdiReplyField24(m_reply, sizeof m_reply, 11, sampleNumber) ||
        !SmdiReplyField24(m_reply, sizeof m_reply, 14, m_packetLength))
        m_packetLength = 0;
    if (m_packetLength < kSmdiMinPacketLength) {
        Fail(TransferTexts::PacketLengthTooSmall(m_packetLength), code, true);
        FinishSample(true);
        return;
    }
    m_packetNumber = 0;
    m_highBytePending = true;
    m_packetCount = PacketCount(uint32_t(wordCount), m_packetLength);
    m_host.SetPacketRange(m_packetCount);
    m_host.SetPacketPos(0);
    m_host.SetPacketLabel(TransferTexts::PacketLabel(int32_t(m_packetNumber), m_packetCount));

    status = m_pScsiPort->SendBeginSampleTransfer(sampleNumber, m_packetLength);
    if (status != SS_COMP) return FailScsi("Begin Sample Transfer");
    if (!TakeReply("Begin Sample Transfer", code)) return;
    if (code != SMDIM_SENDNEXTPACKET) {
        Fail(BeginTransferError(code, m_reply, sizeof m_reply), code, true);
        FinishSample(true);
        return;
    }
    SmdiReplyField24(m_reply, sizeof m_reply, 11, m_packetNumber);
    DebugTracef("Next PaketNumber: %u\n", unsigned(m_packetNumber));
    m_wordIndex = 0;
    m_wordCount = uint32_t(wordCount);
    m_padWords = entry.m_nPadWords;
    SendPacket();
}

void CBatchTransfer::SendPacket() {
    uint8_t status = m_pScsiPort->SendDataPacket(m_packetNumber, m_packetLength, m_wordIndex, m_padWords,
                                                 m_pSampleData, m_wordCount, m_highBytePending);
    if (status != SS_COMP) return FailScsi("Data Packet");
    m_host.ArmPollTimer(m_pollDelayMs);
}

void CBatchTransfer::PollReply() {
    uint32_t code = m_pScsiPort->ReceiveMessage(m_reply, sizeof m_reply);
    bool received = m_pScsiPort->LastRequest().SRB_Status == SS_COMP;
    if (m_cancelRequested || code == SMDI_CANCELLED) {
        m_cancelRequested = false;
        m_result.outcome = BatchOutcome::Cancelled;
        // A sample that the sampler has just completed is not taken back into the list.
        if (received && code == SMDIM_ENDOFPROCEDURE) {
            m_endAfterSample = true;
            m_host.Post(TransferStep::SampleDone, 0);
        } else {
            m_host.Post(TransferStep::SampleDone, 1);
        }
        return;
    }
    if (!received) return FailScsi("reply to a Data Packet");
    if (code == SMDI_WAIT_TIMEOUT) {
        Fail(TransferTexts::WaitGaveUp("Data Packet"), code, true);
        return FinishSample(true);
    }
    if (code == SMDIM_ENDOFPROCEDURE) {
        m_host.Post(TransferStep::SampleDone, 0);
        return;
    }
    m_host.SetPacketLabel(TransferTexts::PacketLabel(int32_t(m_packetNumber), m_packetCount));
    m_host.StepPacket();
    uint32_t expected = (m_packetNumber + 1) & 0xFFFFFFu;
    uint32_t asked = 0;
    bool hasNumber = SmdiReplyField24(m_reply, sizeof m_reply, 11, asked);
    m_packetNumber = asked;
    DebugTracef("Ask for Next PaketNumber: %u\n", unsigned(m_packetNumber));
    if (code != SMDIM_SENDNEXTPACKET || !hasNumber) {
        Fail(DataPacketError(code, m_reply, sizeof m_reply), code, true);
        return FinishSample(true);
    }
    // The words already sent cannot be sent again: any other number would put data in the wrong place.
    if (m_wordIndex >= m_wordCount) {
        Fail(TransferTexts::NoMoreData(asked), code, true);
        return FinishSample(true);
    }
    if (asked != expected) {
        Fail(TransferTexts::UnexpectedPacketNumber(asked, expected), code, true);
        return FinishSample(true);
    }
    m_host.Post(TransferStep::SendNextPacket, 0);
}
