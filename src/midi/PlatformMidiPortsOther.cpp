#include "midi/PlatformMidiPorts.h"

namespace {

class NoMidiPorts : public IMidiPorts {
  public:
    std::vector<MidiPortInfo> List() override { return {}; }
    std::string DiscoveryError() const override { return "this build has no MIDI backend for this system"; }
    std::unique_ptr<IMidiConnection> Open(const MidiPortInfo&, std::string& error) override {
        error = DiscoveryError();
        return nullptr;
    }
};

} // namespace

std::unique_ptr<IMidiPorts> CreatePlatformMidiPorts(const std::string&, const std::string&) {
    return std::make_unique<NoMidiPorts>();
}
