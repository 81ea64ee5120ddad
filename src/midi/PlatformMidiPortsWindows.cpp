#include "midi/PlatformMidiPorts.h"
#include "midi/WindowsMidiPorts.h"

std::unique_ptr<IMidiPorts> CreatePlatformMidiPorts(const std::string&, const std::string&) {
    return std::make_unique<WindowsMidiPorts>();
}
