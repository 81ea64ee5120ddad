#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midi/IMidiPorts.h"

class CSamplerConversation;

// MIDI over the SCSI link: each message goes in an SMDI Transmit MIDI Message (0200/0000), as one exchange
// of the conversation with the identified sampler (opened by the first message). Read as the sampler's
// answer: a Transmit MIDI Message of its own carrying what its MIDI side sent back (nothing documents another
// way back).
class CSmdiMidiConnection : public IMidiConnection {
  public:
    explicit CSmdiMidiConnection(CSamplerConversation& conversation) : m_conversation(conversation) {}

    enum class Probe { Accepted, NotSupported, Failed };
    // The first message (an identity request is a harmless one): whether the sampler takes the message
    // at all. A Message Reject 0002/0000 is NotSupported; error says what else went wrong.
    Probe Try(const std::vector<uint8_t>& message, std::string& error);

    bool Write(const uint8_t* data, size_t size, std::string& error) override;
    int Read(uint8_t* buffer, size_t max, int timeoutMs, std::string& error) override;
    bool AnswersAtOnce() const override { return true; }

  private:
    CSamplerConversation& m_conversation;
    std::vector<uint8_t> m_pending;
    bool m_refused = false;
};
