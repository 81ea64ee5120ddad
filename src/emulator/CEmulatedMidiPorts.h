#pragma once

#include <memory>

#include "emulator/CEmulatedBus.h"
#include "midi/IMidiPorts.h"

// One MIDI port per emulated sampler of a bus, joined to that sampler: "emu:A:T" (adapter, target).
// What the sampler answers is there to read at once; a read that finds nothing returns at once too.
class CEmulatedMidiPorts : public IMidiPorts {
  public:
    explicit CEmulatedMidiPorts(std::shared_ptr<CEmulatedBus> bus);
    std::vector<MidiPortInfo> List() override;
    std::string DiscoveryError() const override;
    std::unique_ptr<IMidiConnection> Open(const MidiPortInfo& port, std::string& error) override;

  private:
    std::shared_ptr<CEmulatedBus> m_bus;
};
