#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/CancelToken.h"
#include "midi/IMidiPorts.h"
#include "midi/MidiStreamReader.h"

// A conversation with one sampler over an open port: whole messages out, and the SysEx replies that a
// caller waits for in. Everything else that arrives (other devices' replies, real-time bytes, broken
// SysEx) is passed over and noted, never taken for an answer.
class CMidiLink {
  public:
    CMidiLink(IMidiConnection& port, uint8_t device);

    uint8_t Device() const { return m_device; }
    // The port's answers need no waiting (the emulated port): no pauses either.
    bool Immediate() const { return m_port.AnswersAtOnce(); }
    bool Send(const std::vector<uint8_t>& message, std::string& error);

    enum class Await { Got, Timeout, PortFailed, Cancelled };
    // The first SysEx within timeoutMs that accept takes (into out).
    Await Wait(const std::function<bool(const std::vector<uint8_t>&)>& accept, int timeoutMs,
               std::vector<uint8_t>& out, std::string& error, const CancelToken* cancel = nullptr);

    // What was passed over since the last call, one sentence each (at most a few of each kind).
    std::vector<std::string> TakeNotes();

  private:
    void Note(const std::string& text);
    void NoteSkipped(const std::vector<uint8_t>& sysex);

    IMidiConnection& m_port;
    uint8_t m_device;
    CMidiStreamReader m_reader;
    std::vector<std::string> m_notes;
};
