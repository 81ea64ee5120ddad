#include "midi/MidiStreamReader.h"

#include <utility>

size_t MidiDataLength(uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 2;
    default:
        break;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

void CMidiStreamReader::Reset() {
    m_events.clear();
    m_sysex.clear();
    m_inSysEx = false;
    m_sysexOverflow = false;
    m_running = 0;
    m_message.clear();
    m_expected = 0;
    m_stray.clear();
}

void CMidiStreamReader::Push(MidiEvent event) {
    if (m_events.size() >= kMaxQueued) m_events.pop_front();
    m_events.push_back(std::move(event));
}

void CMidiStreamReader::Problem(MidiProblem problem, const std::vector<uint8_t>& bytes) {
    MidiEvent event;
    event.kind = MidiEventKind::Problem;
    event.problem = problem;
    event.bytes.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min<size_t>(bytes.size(), 16)));
    Push(std::move(event));
}

void CMidiStreamReader::EndSysEx(bool complete) {
    if (m_sysexOverflow)
        Problem(MidiProblem::SysExTooLong, m_sysex);
    else if (!complete)
        Problem(MidiProblem::TruncatedSysEx, m_sysex);
    else {
        m_sysex.push_back(0xF7);
        MidiEvent event;
        event.kind = MidiEventKind::SysEx;
        event.bytes = std::move(m_sysex);
        Push(std::move(event));
    }
    m_sysex.clear();
    m_inSysEx = false;
    m_sysexOverflow = false;
}

void CMidiStreamReader::TakeStatus(uint8_t status) {
    if (!m_stray.empty()) {
        Problem(MidiProblem::StrayData, m_stray);
        m_stray.clear();
    }
    if (status >= 0xF8) {
        // Real-time bytes may come anywhere, even inside a SysEx, and change nothing around them.
        MidiEvent event;
        event.kind = MidiEventKind::RealTime;
        event.bytes = {status};
        Push(std::move(event));
        return;
    }
    if (m_inSysEx) {
        if (status == 0xF7) {
            EndSysEx(true);
            return;
        }
        EndSysEx(false);
    } else if (status == 0xF7) {
        Problem(MidiProblem::StrayEnd, {status});
        return;
    }
    if (!m_message.empty() && m_message.size() < m_expected + 1) Problem(MidiProblem::StrayData, m_message);
    m_message.clear();
    m_expected = 0;
    if (status == 0xF0) {
        m_running = 0;
        m_inSysEx = true;
        m_sysex.assign(1, status);
        return;
    }
    if (status == 0xF4 || status == 0xF5) {
        m_running = 0;
        Problem(MidiProblem::Undefined, {status});
        return;
    }
    m_running = status < 0xF0 ? status : 0; // system common messages end running status
    m_message.assign(1, status);
    m_expected = MidiDataLength(status);
    if (m_expected == 0) {
        MidiEvent event;
        event.kind = MidiEventKind::Common;
        event.bytes = std::move(m_message);
        Push(std::move(event));
        m_message.clear();
    }
}

void CMidiStreamReader::TakeData(uint8_t data) {
    if (m_inSysEx) {
        if (m_sysex.size() >= kMaxSysEx - 1)
            m_sysexOverflow = true;
        else
            m_sysex.push_back(data);
        return;
    }
    if (m_message.empty()) {
        if (m_running == 0) {
            if (m_stray.size() < 16) m_stray.push_back(data);
            return;
        }
        m_message.assign(1, m_running);
        m_expected = MidiDataLength(m_running);
    }
    m_message.push_back(data);
    if (m_message.size() == m_expected + 1) {
        MidiEvent event;
        event.kind = m_message[0] < 0xF0 ? MidiEventKind::Channel : MidiEventKind::Common;
        event.bytes = std::move(m_message);
        Push(std::move(event));
        m_message.clear();
    }
}

void CMidiStreamReader::Feed(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (data[i] & 0x80)
            TakeStatus(data[i]);
        else
            TakeData(data[i]);
    }
    if (!m_stray.empty() && m_stray.size() >= 16) {
        Problem(MidiProblem::StrayData, m_stray);
        m_stray.clear();
    }
}

bool CMidiStreamReader::Next(MidiEvent& event) {
    if (m_events.empty()) return false;
    event = std::move(m_events.front());
    m_events.pop_front();
    return true;
}
