#include "midilink/CMidiLink.h"

#include <algorithm>
#include <chrono>

#include "midi/YamahaParameterMessages.h"

namespace {

constexpr size_t kMaxNotes = 20;

const char* ProblemText(MidiProblem problem) {
    switch (problem) {
    case MidiProblem::TruncatedSysEx:
        return "a SysEx message that broke off was dropped";
    case MidiProblem::SysExTooLong:
        return "a SysEx message longer than any the sampler sends was dropped";
    case MidiProblem::StrayData:
        return "data bytes without a status byte were dropped";
    case MidiProblem::StrayEnd:
        return "an end of SysEx (F7) with no start was dropped";
    case MidiProblem::Undefined:
        return "an undefined status byte (F4 or F5) was dropped";
    case MidiProblem::None:
        break;
    }
    return "unreadable bytes were dropped";
}

} // namespace

CMidiLink::CMidiLink(IMidiConnection& port, uint8_t device) : m_port(port), m_device(device) {}

bool CMidiLink::Send(const std::vector<uint8_t>& message, std::string& error) {
    return m_port.Write(message.data(), message.size(), error);
}

void CMidiLink::Note(const std::string& text) {
    if (m_notes.size() >= kMaxNotes) return;
    if (std::count(m_notes.begin(), m_notes.end(), text) > 0) return;
    m_notes.push_back(text);
}

void CMidiLink::NoteSkipped(const std::vector<uint8_t>& m) {
    if (m.size() > 3 && m[1] == yamaha::kManufacturer && (m[2] & 0x0F) != m_device)
        Note("a reply from device number " + std::to_string(m[2] & 0x0F) + " (not " +
             std::to_string(m_device) + ") was passed over");
    else if (m.size() > 3 && (m[1] == 0x7E || m[1] == 0x7F) && m[2] != m_device && m[2] != 0x7F)
        Note("a message for device " + std::to_string(m[2]) + " was passed over");
}

CMidiLink::Await CMidiLink::Wait(const std::function<bool(const std::vector<uint8_t>&)>& accept,
                                 int timeoutMs, std::vector<uint8_t>& out, std::string& error,
                                 const CancelToken* cancel) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        MidiEvent event;
        while (m_reader.Next(event)) {
            if (event.kind == MidiEventKind::Problem) {
                Note(ProblemText(event.problem));
                continue;
            }
            if (event.kind != MidiEventKind::SysEx) continue;
            if (accept(event.bytes)) {
                out = std::move(event.bytes);
                return Await::Got;
            }
            NoteSkipped(event.bytes);
        }
        if (cancel != nullptr && cancel->IsCancelled()) return Await::Cancelled;
        const auto now = Clock::now();
        // Short slices, so that a Cancel is taken quickly.
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
        uint8_t buffer[512];
        const int got = m_port.Read(buffer, sizeof buffer, std::clamp(left, 0, 50), error);
        if (got < 0) return Await::PortFailed;
        if (got > 0) {
            m_reader.Feed(buffer, size_t(got));
            continue;
        }
        if (m_port.AnswersAtOnce() || Clock::now() >= until) return Await::Timeout;
    }
}

std::vector<std::string> CMidiLink::TakeNotes() {
    std::vector<std::string> notes;
    notes.swap(m_notes);
    return notes;
}
