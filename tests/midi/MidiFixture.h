#pragma once

#include <memory>
#include <string>
#include <vector>

#include "emulator/CEmulatedBus.h"
#include "emulator/CEmulatedMidiPorts.h"
#include "midilink/CMidiLink.h"

// An emulated bus with one sampler at 0:5 and its MIDI port open.
struct MidiFixture {
    explicit MidiFixture(const std::string& description, uint8_t device = 0);

    // A mono 16-bit sample as an SMDI transfer would have left it.
    static EmulatedSample Sample(uint32_t number, const std::string& name, uint8_t root = 60,
                                 uint32_t frames = 64);

    std::shared_ptr<CEmulatedBus> bus;
    CEmulatedSampler* sampler = nullptr;
    std::unique_ptr<CEmulatedMidiPorts> ports;
    std::unique_ptr<IMidiConnection> port;
    std::unique_ptr<CMidiLink> link;
};
