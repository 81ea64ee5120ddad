// The SCSI side of the emulated sampler: SEND/RECEIVE checks, sequencing, the reply in waiting, faults.
#include "emulator/CEmulatedSampler.h"

#include <algorithm>
#include <cstring>

#include "emulator/SmdiWire.h"
#include "scsi/ScsiCommands.h"

using namespace smdiwire;

namespace {


} // namespace

CEmulatedSampler::CEmulatedSampler(uint8_t adapter, uint8_t path, uint8_t target, uint8_t lun,
                                   SamplerConfig config)
    : CEmulatedDevice(adapter, path, target, lun), m_config(std::move(config)),
      m_midi(std::make_unique<CEmulatedMidiSide>(m_config, m_stored)) {
    // A sample that arrives over MIDI replaces the stored one: a transfer that shares its words keeps them.
    m_midi->m_onReplace = [this](uint32_t number) { ReleaseStored(number); };
}

std::vector<uint8_t> CEmulatedSampler::MidiExchange(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_midi->Receive(data, size);
    return m_midi->TakeOutput();
}

std::vector<std::string> CEmulatedSampler::MidiProblems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_midi->Problems();
}

std::vector<std::vector<uint8_t>> CEmulatedSampler::MidiTaken() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_midi->Taken();
}

// Reads m_config without locking, since the base class calls it with m_mutex held. A model other
// than the two listed gives the A3000 name.
std::string CEmulatedSampler::Product() const {
    switch (m_config.model) {
    case EmulatedModel::A4000:
        return "Sampler A4000";
    case EmulatedModel::A5000:
        return "Sampler A5000";
    default:
        return "Sampler A3000";
    }
}

std::vector<EmulatedSample> CEmulatedSampler::ReceivedSamples() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<EmulatedSample> received = m_received;
    for (size_t i = 0; i < received.size(); ++i) {
        if (!m_wordsInMemory[i]) continue;
        for (const EmulatedSample& s : m_stored)
            if (s.number == received[i].number) received[i].words = s.words;
    }
    return received;
}

void CEmulatedSampler::ReleaseStored(uint32_t number) {
    auto stored = std::find_if(m_stored.begin(), m_stored.end(),
                               [&](const EmulatedSample& s) { return s.number == number; });
    if (stored == m_stored.end()) return;
    for (size_t i = m_received.size(); i-- > 0;) {
        if (m_wordsInMemory[i] && m_received[i].number == number) {
            m_received[i].words = std::move(stored->words);
            m_wordsInMemory[i] = false;
            return;
        }
    }
}

void CEmulatedSampler::ReleaseAllStored() {
    for (size_t i = 0; i < m_received.size(); ++i)
        if (m_wordsInMemory[i]) ReleaseStored(m_received[i].number);
}

std::vector<EmulatedSample> CEmulatedSampler::StoredSamples() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stored;
}

std::vector<std::string> CEmulatedSampler::Problems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

std::vector<uint32_t> CEmulatedSampler::MessagesReceived() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

bool CEmulatedSampler::ReplyWaiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replyWaiting;
}

SamplerConfig CEmulatedSampler::Config() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

void CEmulatedSampler::SetStoredSamples(std::vector<EmulatedSample> samples) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(
        samples, [&](const EmulatedSample& s) { return s.number == 0 || s.number > m_config.sampleNumbers; });
    ReleaseAllStored();
    m_stored = std::move(samples);
}

void CEmulatedSampler::SetConfig(const SamplerConfig& config) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config;
    // The flags belong to faults by position, so they mean nothing for a new list; clearing them
    // also lets each unit attention fire again.
    m_faultSpent.clear();
}

ScsiCommandResult CEmulatedSampler::ExecuteOther(const ScsiCommand& command) {
    const uint8_t opcode = command.cdb[0];
    if (opcode != kScsiSend6 && opcode != kScsiReceive6) return CheckCondition(kSenseKeyIllegalRequest, 0x20);
    // Only the opcode and the 24-bit length may be set.
    if (command.cdb[1] != 0 || command.cdb[5] != 0) {
        Problem("CDB byte 1 or 5 is not zero");
        return CheckCondition(kSenseKeyIllegalRequest, 0x24);
    }
    return opcode == kScsiSend6 ? Send(command) : Receive(command);
}

void CEmulatedSampler::Problem(const std::string& why) {
    m_problems.push_back(why);
}

// Logs the reason and answers with the SMDI sense key; a reply already waiting and the transfer
// phase are left as they were.
ScsiCommandResult CEmulatedSampler::SmdiError(uint8_t asc, const std::string& why) {
    Problem(why);
    return CheckCondition(kSenseKeySmdi, asc);
}

ScsiCommandResult CEmulatedSampler::Send(const ScsiCommand& command) {
    uint32_t length = 0;
    std::string error;
    if (!TransferLengthFits(command, ScsiDirection::Out, length, error)) return TransportFailure(error);
    if (m_replyWaiting) return SmdiError(kAscReplyWaiting, "SEND while a reply is waiting");
    if (length < kHeader) return SmdiError(kAscSendTooShort, "SEND shorter than 11 bytes");
    const uint8_t* message = command.data;
    if (std::memcmp(message, "SMDI", 4) != 0)
        return SmdiError(kAscNotSmdi, "SEND that is not an SMDI message");
    if (GetBe24(message + 8) != length - kHeader)
        return SmdiError(kAscLengthsDisagree, "additional length " + std::to_string(GetBe24(message + 8)) +
                                                  " but " + std::to_string(length) + " bytes sent");

    uint32_t packet = 0;
    const Kind kind = Classify(message, length, packet);
    // As after power-on or a bus reset: the command is not run, and the next one is served.
    for (size_t i = 0; i < m_config.faults.size(); ++i) {
        const SamplerFault& fault = m_config.faults[i];
        if (fault.kind != FaultKind::UnitAttention || !Matches(fault.where, kind, packet)) continue;
        if (m_faultSpent.size() < m_config.faults.size()) m_faultSpent.resize(m_config.faults.size());
        if (m_faultSpent[i]) continue;
        m_faultSpent[i] = true;
        return CheckCondition(kSenseKeyUnitAttention, 0x29); // power on, reset, or bus device reset occurred
    }
    if (FindFault(FaultKind::Timeout, kind, packet) != nullptr)
        return TransportFailure("timeout: the emulated sampler " + Address() +
                                " did not complete the command");
    if (FindFault(FaultKind::Vanish, kind, packet) != nullptr) {
        SetVanished();
        return TransportFailure("the emulated sampler " + Address() + " vanished from the bus");
    }
    if (FindFault(FaultKind::CheckCondition, kind, packet) != nullptr)
        return CheckCondition(kSenseKeyHardwareError, 0x44); // internal target failure

    m_messages.push_back(GetBe32(message + 4));
    if (FindFault(FaultKind::Nak, kind, packet) != nullptr) {
        SetReply(0x0101, 0x0000);
    } else if (FindFault(FaultKind::Unknown, kind, packet) != nullptr) {
        SetReply(kUnknownId, kUnknownSubId);
    } else if (const SamplerFault* reject = FindFault(FaultKind::Reject, kind, packet)) {
        if (kind != Kind::DataPacket) m_phase = Phase::Idle;
        Reject(uint16_t(reject->count >> 16), uint16_t(reject->count), "rejected by the reject fault");
    } else if (FindFault(FaultKind::Abort, kind, packet) != nullptr) {
        m_phase = Phase::Idle;
        SetReply(0x0105, 0x0000);
    } else if (FindFault(FaultKind::EndOfProcedure, kind, packet) != nullptr) {
        // The procedure ends where it stands: what arrived of the sample is not kept.
        m_phase = Phase::Idle;
        m_current = EmulatedSample{};
        SetReply(0x0104, 0x0000);
    } else {
        const uint8_t asc = Dispatch(message, length);
        if (asc != 0) return CheckCondition(kSenseKeySmdi, asc);
    }
    m_waitsLeft = WaitsFor(kind, packet);
    return Good();
}

ScsiCommandResult CEmulatedSampler::Receive(const ScsiCommand& command) {
    uint32_t length = 0;
    std::string error;
    if (!TransferLengthFits(command, ScsiDirection::In, length, error)) return TransportFailure(error);
    if (!m_replyWaiting) return SmdiError(kAscNoReply, "RECEIVE with no reply waiting");
    if (length < kHeader) return SmdiError(kAscAllocationTooShort, "RECEIVE allocation shorter than 11");
    if (m_waitsLeft > 0) {
        --m_waitsLeft;
        // A Wait message (0102h) without a body. The real reply stays in waiting, so SEND is still
        // refused meanwhile.
        uint8_t wait[kHeader] = {'S', 'M', 'D', 'I', 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
        std::memcpy(command.data, wait, sizeof wait);
        return Good(sizeof wait, length);
    }
    if (m_reply.size() > length) {
        // Too short for the whole reply: the header alone, and the reply stays for a second RECEIVE.
        std::memcpy(command.data, m_reply.data(), kHeader);
        // A 15-byte Message Reject read with an allocation of 11 gives the header, whose length
        // field of 4 tells the host to ask for 15.
        return Good(kHeader, length);
    }
    std::memcpy(command.data, m_reply.data(), m_reply.size());
    m_replyWaiting = false;
    return Good(uint32_t(m_reply.size()), length);
}

// Builds the reply in m_reply, replacing what was there: an 11-byte header with the body's size in
// bytes 8-10, then the body.
void CEmulatedSampler::SetReply(uint16_t id, uint16_t subId, const std::vector<uint8_t>& body) {
    m_reply.assign(kHeader, 0);
    std::memcpy(m_reply.data(), "SMDI", 4);
    PutBe16(m_reply.data() + 4, id);
    PutBe16(m_reply.data() + 6, subId);
    PutBe24(m_reply.data() + 8, uint32_t(body.size()));
    m_reply.insert(m_reply.end(), body.begin(), body.end());
    m_replyWaiting = true;
}

// The codes go into the problem text in decimal, so 0020h reads 32. Changing the phase is left to
// the caller.
void CEmulatedSampler::Reject(uint16_t code, uint16_t subCode, const std::string& why) {
    Problem("Message Reject " + std::to_string(code) + "/" + std::to_string(subCode) + ": " + why);
    std::vector<uint8_t> body(4);
    PutBe16(body.data(), code);
    PutBe16(body.data() + 2, subCode);
    SetReply(0x0002, 0x0000, body);
}

CEmulatedSampler::Kind CEmulatedSampler::Classify(const uint8_t* message, uint32_t length, uint32_t& packet) {
    const uint32_t code = GetBe32(message + 4);
    packet = 0;
    switch (code) {
    case 0x00010000:
        return Kind::MasterIdentify;
    case 0x01210000:
        return Kind::SampleHeader;
    case 0x01220000:
        return Kind::BeginTransfer;
    case 0x01100000:
        if (length >= 14) packet = GetBe24(message + 11);
        return Kind::DataPacket;
    case 0x01200000:
        if (length >= 14) packet = GetBe24(message + 11);
        return Kind::HeaderRequest;
    case 0x01030000:
        if (length >= 14) packet = GetBe24(message + 11);
        return Kind::SendNextPacket;
    case 0x01230000:
        return Kind::SampleName;
    case 0x01240000:
        return Kind::DeleteSample;
    default:
        return Kind::Other;
    }
}

bool CEmulatedSampler::Matches(const FaultWhere& where, Kind kind, uint32_t packet) {
    switch (where.point) {
    case FaultPoint::Everywhere:
        return true;
    case FaultPoint::MasterIdentify:
        return kind == Kind::MasterIdentify;
    case FaultPoint::SampleHeader:
        return kind == Kind::SampleHeader;
    case FaultPoint::BeginTransfer:
        return kind == Kind::BeginTransfer;
    case FaultPoint::AnyPacket:
        return kind == Kind::DataPacket;
    case FaultPoint::Packet:
        return kind == Kind::DataPacket && packet == where.packet;
    case FaultPoint::HeaderRequest:
        return kind == Kind::HeaderRequest;
    case FaultPoint::HeaderRequestOf:
        return kind == Kind::HeaderRequest && packet == where.packet;
    case FaultPoint::AnyNextPacket:
        return kind == Kind::SendNextPacket;
    case FaultPoint::NextPacket:
        return kind == Kind::SendNextPacket && packet == where.packet;
    case FaultPoint::SampleName:
        return kind == Kind::SampleName;
    case FaultPoint::DeleteSample:
        return kind == Kind::DeleteSample;
    }
    return false;
}

// Gives the first match in configuration order, or null. The pointer refers into m_config, so it
// is good only while the lock is held.
const SamplerFault* CEmulatedSampler::FindFault(FaultKind kind, Kind messageKind, uint32_t packet) const {
    for (const auto& fault : m_config.faults) {
        if (fault.kind == kind && Matches(fault.where, messageKind, packet)) return &fault;
    }
    return nullptr;
}

uint32_t CEmulatedSampler::WaitsFor(Kind kind, uint32_t packet) const {
    uint32_t waits = 0;
    for (const auto& fault : m_config.faults) {
        if (fault.kind == FaultKind::Wait && Matches(fault.where, kind, packet)) waits += fault.count;
    }
    return waits;
}
