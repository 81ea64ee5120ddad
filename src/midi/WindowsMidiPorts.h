#pragma once

#include "midi/IMidiPorts.h"

// Windows: the WinMM MIDI devices, an input and an output of the same name making one port ("winmm:O,I").
class WindowsMidiPorts : public IMidiPorts {
  public:
    std::vector<MidiPortInfo> List() override;
    std::string DiscoveryError() const override { return m_discoveryError; }
    std::unique_ptr<IMidiConnection> Open(const MidiPortInfo& port, std::string& error) override;

  private:
    std::string m_discoveryError;
};
