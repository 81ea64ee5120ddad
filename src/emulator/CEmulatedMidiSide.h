#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emulator/EmulatedSample.h"
#include "emulator/EmulatorDescription.h"
#include "midi/MidiStreamReader.h"

// The MIDI side of an emulated A-series sampler, from the owner's manuals' MIDI pages only: identity
// reply, object select by name, object edit and parameter request of a sample's key range, original key
// and fine tune, and the Sample Dump Standard both ways. It works on the sampler's own memory and
// settings (the owner locks them); bytes come in through Receive and go out through TakeOutput.
class CEmulatedMidiSide {
  public:
    CEmulatedMidiSide(const SamplerConfig& config, std::vector<EmulatedSample>& stored);

    void Receive(const uint8_t* data, size_t size);
    std::vector<uint8_t> TakeOutput();
    std::vector<std::string> Problems() const { return m_problems; }
    // The SysEx messages taken in and acted on, in order (for tests).
    const std::vector<std::vector<uint8_t>>& Taken() const { return m_taken; }
    // Called with a sample's number just before a dump replaces the sample stored under it.
    std::function<void(uint32_t)> m_onReplace;

  private:
    void OnSysEx(const std::vector<uint8_t>& m);
    void OnIdentity(uint8_t channel);
    void OnParameterChange(const std::vector<uint8_t>& m);
    void OnObjectEdit(EmulatedSample& sample, const std::vector<uint8_t>& m);
    void OnRequest(const std::vector<uint8_t>& m);
    EmulatedSample* Selected();
    void Send(const std::vector<uint8_t>& m);
    void Problem(const std::string& why);
    bool ProtectedFromEdits() const;

    // The Sample Dump Standard (EmulatedMidiSds.cpp).
    bool OnSds(const std::vector<uint8_t>& m);
    void OnDumpHeader(const std::vector<uint8_t>& m);
    void OnDataPacket(const std::vector<uint8_t>& m);
    void OnHandshake(uint8_t kind, uint8_t packet);
    void OnDumpRequest(uint16_t number);
    void OnLoopRequest(uint16_t number);
    void SendPacket(uint32_t index);
    void FinishReceived();
    bool SdsChannel(uint8_t channel) const;
    std::string ReceivedName(uint16_t number) const;

    const SamplerConfig& m_config;
    std::vector<EmulatedSample>& m_stored;
    CMidiStreamReader m_reader;
    std::vector<uint8_t> m_out;
    std::vector<std::string> m_problems;
    std::vector<std::vector<uint8_t>> m_taken;
    bool m_haveSelection = false;
    uint32_t m_selected = 0; // number of the selected sample

    enum class SdsPhase { Idle, Receiving, Sending };
    SdsPhase m_sds = SdsPhase::Idle;
    EmulatedSample m_incoming;
    uint16_t m_incomingNumber = 0;
    uint32_t m_incomingPackets = 0; // packets taken so far
    bool m_nakSpent = false;
    std::vector<int16_t> m_outgoing; // the words of the sample being sent
    uint32_t m_outgoingPackets = 0;
    uint32_t m_nextOutgoing = 0; // the packet an ACK asks for next
    bool m_held = false;         // Wait received
};
