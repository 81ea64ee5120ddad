#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulator/CEmulatedDevice.h"
#include "emulator/CEmulatedMidiSide.h"
#include "emulator/EmulatedSample.h"
#include "emulator/EmulatorDescription.h"

// An A3000/A4000/A5000 as SMDI slave: a processor device that takes SMDI messages by SEND (6) and
// hands out its replies by RECEIVE (6). It checks what it receives as strictly as a real sampler:
// CDB fields, sequencing (sense key 09h, asc 80h-86h), every Sample Header field, the Begin Sample
// Transfer against the header, and every Data Packet against the announced lengths.
class CEmulatedSampler : public CEmulatedDevice {
  public:
    CEmulatedSampler(uint8_t adapter, uint8_t path, uint8_t target, uint8_t lun, SamplerConfig config);

    // Every completed transfer, in the order received.
    std::vector<EmulatedSample> ReceivedSamples() const;
    // The sampler's memory: one sample per number, a later transfer replacing an earlier one.
    std::vector<EmulatedSample> StoredSamples() const;
    // Replaces the memory (a saved memory loaded at start); samples outside the numbers are dropped.
    void SetStoredSamples(std::vector<EmulatedSample> samples);
    // Why messages were refused (one sentence each), for tests and the CLI's verbose output.
    std::vector<std::string> Problems() const;
    // Message codes ((ID << 16) | sub-ID) of every SMDI message taken in, in order.
    std::vector<uint32_t> MessagesReceived() const;
    bool ReplyWaiting() const;

    SamplerConfig Config() const;
    void SetConfig(const SamplerConfig& config);

    // Its MIDI IN: bytes from the computer's MIDI OUT; returns what its MIDI OUT sends back meanwhile.
    std::vector<uint8_t> MidiExchange(const uint8_t* data, size_t size);
    // Why MIDI messages were ignored, for tests and the CLI's verbose output.
    std::vector<std::string> MidiProblems() const;
    // The parameter messages its MIDI side acted on, in order.
    std::vector<std::vector<uint8_t>> MidiTaken() const;

    // The unlisted reply of the "unknown" fault.
    static constexpr uint16_t kUnknownId = 0x1234;
    static constexpr uint16_t kUnknownSubId = 0x5678;

  protected:
    uint8_t Peripheral() const override { return 0x03; }
    std::string Vendor() const override { return "YAMAHA"; }
    std::string Product() const override;
    std::string Revision() const override { return "2.00"; }
    ScsiCommandResult ExecuteOther(const ScsiCommand& command) override;

  private:
    enum class Phase { Idle, HeaderAccepted, Receiving, HeaderSent, Sending };
    enum class Kind {
        MasterIdentify,
        SampleHeader,
        BeginTransfer,
        DataPacket,
        HeaderRequest,
        SendNextPacket,
        SampleName,
        DeleteSample,
        Other
    };

    ScsiCommandResult Send(const ScsiCommand& command);
    ScsiCommandResult Receive(const ScsiCommand& command);

    // Message handlers: set the reply and return 0, or return the asc of a CHECK CONDITION.
    uint8_t Dispatch(const uint8_t* message, uint32_t length);
    uint8_t OnMasterIdentify(uint32_t length);
    uint8_t OnSampleHeader(const uint8_t* message, uint32_t length);
    uint8_t OnBeginTransfer(const uint8_t* message, uint32_t length);
    uint8_t OnDataPacket(const uint8_t* message, uint32_t length);
    uint8_t OnAbort(uint32_t length);
    uint8_t OnDeleteSample(const uint8_t* message, uint32_t length);
    // SMDI's Transmit MIDI Message: refused as not supported unless the smdimidi option is set.
    uint8_t OnTransmitMidi(const uint8_t* message, uint32_t length);
    void FinishSample();

    // The memory procedures (SamplerMemoryMessages.cpp): a header asked for, a sample sent packet by
    // packet, renaming.
    uint8_t OnSampleHeaderRequest(const uint8_t* message, uint32_t length);
    uint8_t OnBeginSending(uint32_t number, uint32_t packetLength);
    uint8_t OnSendNextPacket(const uint8_t* message, uint32_t length);
    uint8_t OnSampleName(const uint8_t* message, uint32_t length);
    // The stored sample under number, or null; Reject with 0020/0000 or 0020/0002 when there is none.
    const EmulatedSample* StoredOrReject(uint32_t number, const char* what);

    void SetReply(uint16_t id, uint16_t subId, const std::vector<uint8_t>& body = {});
    void Reject(uint16_t code, uint16_t subCode, const std::string& why);
    void Problem(const std::string& why);
    ScsiCommandResult SmdiError(uint8_t asc, const std::string& why);

    static Kind Classify(const uint8_t* message, uint32_t length, uint32_t& packet);
    static bool Matches(const FaultWhere& where, Kind kind, uint32_t packet);
    const SamplerFault* FindFault(FaultKind kind, Kind messageKind, uint32_t packet) const;
    uint32_t WaitsFor(Kind kind, uint32_t packet) const;

    SamplerConfig m_config;
    Phase m_phase = Phase::Idle;
    EmulatedSample m_current;
    uint32_t m_nextPacket = 0;
    uint64_t m_expectedBytes = 0;
    uint64_t m_receivedBytes = 0;
    bool m_haveHighByte = false;
    uint8_t m_highByte = 0;

    // Sending a stored sample to the host.
    EmulatedSample m_sending;
    uint32_t m_sendPacketLength = 0;
    uint32_t m_sendNextPacket = 0;
    uint64_t m_sendOffset = 0; // bytes of the words sent so far
    uint64_t m_sendWords = 0;  // of the sample being sent
    std::unique_ptr<IStoredWords::IReader> m_sendReader; // where they are read from, when not in memory
    std::vector<int16_t> m_sendPiece;                    // the words of one packet read from there
    bool m_sendEnded = false;  // the short fault ended the data

    std::vector<uint8_t> m_reply;
    bool m_replyWaiting = false;
    uint32_t m_waitsLeft = 0;
    std::vector<bool> m_faultSpent; // per fault of m_config: a unit attention is raised once

    // A transfer whose sample is still in the memory keeps no words of its own: one copy, not two.
    void ReleaseStored(uint32_t number); // the stored sample leaves the memory: its words go to the record
    void ReleaseAllStored();
    std::vector<EmulatedSample> m_received;
    std::vector<bool> m_wordsInMemory; // per m_received: its words are those of the stored sample
    std::vector<EmulatedSample> m_stored;
    std::vector<std::string> m_problems;
    std::vector<uint32_t> m_messages;
    std::unique_ptr<CEmulatedMidiSide> m_midi; // on m_config and m_stored
};
