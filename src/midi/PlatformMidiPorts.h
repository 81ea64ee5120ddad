#pragma once

#include <memory>
#include <string>

#include "midi/IMidiPorts.h"

// The MIDI ports of this platform: raw MIDI nodes on Linux (found from sysfs under sysRoot, the nodes
// under devRoot), WinMM on Windows, none elsewhere.
std::unique_ptr<IMidiPorts> CreatePlatformMidiPorts(const std::string& sysRoot = "/sys",
                                                    const std::string& devRoot = "/dev");
