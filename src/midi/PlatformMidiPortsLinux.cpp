#include "midi/LinuxRawMidiPorts.h"
#include "midi/PlatformMidiPorts.h"

std::unique_ptr<IMidiPorts> CreatePlatformMidiPorts(const std::string& sysRoot, const std::string& devRoot) {
    return std::make_unique<LinuxRawMidiPorts>(sysRoot, devRoot);
}
