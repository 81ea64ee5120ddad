#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "midi/IMidiPorts.h"

// Holds the worker before it writes the n-th SDS message of a kind (a data packet, an ACK) until the test
// lets it go: a Cancel pressed meanwhile is seen in the middle of a dump.
struct MidiHold {
    std::atomic<uint8_t> sub{0x02}; // SDS sub-ID counted: 02 data packet, 7F ACK
    std::atomic<int> at{-1};        // the count at which the writer waits; -1: never
    std::atomic<int> seen{0};
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    std::atomic<bool> cancelWritten{false}; // an SDS Cancel went out
};

class CHoldingConnection : public IMidiConnection {
  public:
    CHoldingConnection(std::unique_ptr<IMidiConnection> inner, std::shared_ptr<MidiHold> hold)
        : m_inner(std::move(inner)), m_hold(std::move(hold)) {}
    bool Write(const uint8_t* data, size_t size, std::string& error) override {
        if (size > 4 && data[0] == 0xF0 && data[1] == 0x7E && data[3] == m_hold->sub &&
            m_hold->seen++ == m_hold->at) {
            m_hold->reached = true;
            for (int i = 0; i < 10000 && !m_hold->released; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (size == 6 && data[0] == 0xF0 && data[1] == 0x7E && data[3] == 0x7D) m_hold->cancelWritten = true;
        return m_inner->Write(data, size, error);
    }
    int Read(uint8_t* buffer, size_t max, int timeoutMs, std::string& error) override {
        return m_inner->Read(buffer, max, timeoutMs, error);
    }
    bool AnswersAtOnce() const override { return m_inner->AnswersAtOnce(); }

  private:
    std::unique_ptr<IMidiConnection> m_inner;
    std::shared_ptr<MidiHold> m_hold;
};

class CHoldingMidiPorts : public IMidiPorts {
  public:
    CHoldingMidiPorts(std::unique_ptr<IMidiPorts> inner, std::shared_ptr<MidiHold> hold)
        : m_inner(std::move(inner)), m_hold(std::move(hold)) {}
    std::vector<MidiPortInfo> List() override { return m_inner->List(); }
    std::unique_ptr<IMidiConnection> Open(const MidiPortInfo& port, std::string& error) override {
        auto c = m_inner->Open(port, error);
        if (!c) return nullptr;
        return std::make_unique<CHoldingConnection>(std::move(c), m_hold);
    }

  private:
    std::unique_ptr<IMidiPorts> m_inner;
    std::shared_ptr<MidiHold> m_hold;
};
