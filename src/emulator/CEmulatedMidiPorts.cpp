#include "emulator/CEmulatedMidiPorts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

class EmulatedMidiConnection : public IMidiConnection {
  public:
    EmulatedMidiConnection(std::shared_ptr<CEmulatedBus> bus, CEmulatedSampler& sampler)
        : m_bus(std::move(bus)), m_sampler(sampler) {}

    bool Write(const uint8_t* data, size_t size, std::string&) override {
        std::vector<uint8_t> answer = m_sampler.MidiExchange(data, size);
        m_pending.insert(m_pending.end(), answer.begin(), answer.end());
        return true;
    }

    int Read(uint8_t* buffer, size_t max, int, std::string&) override {
        const size_t n = std::min(max, m_pending.size() - m_pos);
        if (n > 0) std::memcpy(buffer, m_pending.data() + m_pos, n);
        m_pos += n;
        if (m_pos == m_pending.size()) {
            m_pending.clear();
            m_pos = 0;
        }
        return int(n);
    }

    bool AnswersAtOnce() const override { return true; }

  private:
    std::shared_ptr<CEmulatedBus> m_bus; // keeps the sampler alive
    CEmulatedSampler& m_sampler;
    std::vector<uint8_t> m_pending;
    size_t m_pos = 0;
};

const char* ModelText(EmulatedModel model) {
    switch (model) {
    case EmulatedModel::A4000:
        return "A4000";
    case EmulatedModel::A5000:
        return "A5000";
    default:
        return "A3000";
    }
}

} // namespace

CEmulatedMidiPorts::CEmulatedMidiPorts(std::shared_ptr<CEmulatedBus> bus) : m_bus(std::move(bus)) {}

std::vector<MidiPortInfo> CEmulatedMidiPorts::List() {
    std::vector<MidiPortInfo> ports;
    for (CEmulatedSampler* s : m_bus->Samplers()) {
        MidiPortInfo info;
        char id[32];
        std::snprintf(id, sizeof id, "emu:%u:%u", unsigned(s->Adapter()), unsigned(s->Target()));
        info.id = id;
        info.name = std::string("Emulated ") + ModelText(s->Config().model) + " MIDI";
        info.emulated = true;
        ports.push_back(std::move(info));
    }
    return ports;
}

std::string CEmulatedMidiPorts::DiscoveryError() const {
    return "the emulated bus holds no sampler";
}

std::unique_ptr<IMidiConnection> CEmulatedMidiPorts::Open(const MidiPortInfo& port, std::string& error) {
    unsigned adapter = 0, target = 0;
    char rest = 0;
    if (std::sscanf(port.id.c_str(), "emu:%u:%u%c", &adapter, &target, &rest) == 2 && adapter < 256 &&
        target < 256)
        if (CEmulatedSampler* s = m_bus->FindSampler(uint8_t(adapter), uint8_t(target)))
            return std::make_unique<EmulatedMidiConnection>(m_bus, *s);
    error = "there is no emulated sampler behind the MIDI port " + port.id;
    return nullptr;
}
