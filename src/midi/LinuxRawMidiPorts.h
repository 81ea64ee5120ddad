#pragma once

#include <string>

#include "midi/IMidiPorts.h"

// Linux raw MIDI: every /dev/snd/midiC<card>D<device> that sysfs lists under class/sound, named after
// its card's id. Both roots can be replaced (tests hand it a fake tree).
class LinuxRawMidiPorts : public IMidiPorts {
  public:
    LinuxRawMidiPorts(std::string sysRoot, std::string devRoot);
    std::vector<MidiPortInfo> List() override;
    std::string DiscoveryError() const override { return m_discoveryError; }
    std::unique_ptr<IMidiConnection> Open(const MidiPortInfo& port, std::string& error) override;

  private:
    std::string m_sysRoot;
    std::string m_devRoot;
    std::string m_discoveryError;
};
