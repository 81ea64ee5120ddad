#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// What the reader made of the bytes from a port.
enum class MidiEventKind : uint8_t {
    SysEx,    // F0 ... F7, complete
    Channel,  // a channel message (running status filled in)
    Common,   // F1, F2, F3, F6
    RealTime, // F8 to FF, also when it arrived inside a SysEx
    Problem,  // bytes that were dropped; see MidiProblem
};

enum class MidiProblem : uint8_t {
    None,
    TruncatedSysEx, // a status byte other than F7 or a real-time byte cut a SysEx short
    SysExTooLong,   // more than kMaxSysEx bytes: dropped up to its F7
    StrayData,      // data bytes with no status to belong to
    StrayEnd,       // F7 with no SysEx open
    Undefined,      // F4 or F5
};

struct MidiEvent {
    MidiEventKind kind = MidiEventKind::Problem;
    MidiProblem problem = MidiProblem::None;
    std::vector<uint8_t> bytes; // the whole message; for a problem, the first bytes dropped (at most 16)
};

// Cuts a MIDI byte stream into messages. Every input is taken: nothing is read outside the buffer given,
// a SysEx never grows past kMaxSysEx, and what cannot be a message comes out as a Problem event.
class CMidiStreamReader {
  public:
    // Larger than any message of the samplers (a bulk dump block is about 8 KB in nibbles).
    static constexpr size_t kMaxSysEx = 16384;
    // Events not taken yet; older ones are dropped beyond this (a port that floods us).
    static constexpr size_t kMaxQueued = 4096;

    void Feed(const uint8_t* data, size_t size);
    bool Next(MidiEvent& event);
    void Reset();

  private:
    void Push(MidiEvent event);
    void Problem(MidiProblem problem, const std::vector<uint8_t>& bytes);
    void TakeStatus(uint8_t status);
    void TakeData(uint8_t data);
    void EndSysEx(bool complete);

    std::deque<MidiEvent> m_events;
    std::vector<uint8_t> m_sysex;
    bool m_inSysEx = false;
    bool m_sysexOverflow = false;
    uint8_t m_running = 0; // running status (0: none)
    std::vector<uint8_t> m_message;
    size_t m_expected = 0; // data bytes the current message needs
    std::vector<uint8_t> m_stray;
};

// Data bytes after a channel or common status byte.
size_t MidiDataLength(uint8_t status);
