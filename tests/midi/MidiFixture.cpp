#include "MidiFixture.h"

#include <gtest/gtest.h>

MidiFixture::MidiFixture(const std::string& description, uint8_t device) {
    std::string error;
    bus = CEmulatedBus::Create(description, error);
    EXPECT_TRUE(bus) << error;
    if (!bus) return;
    sampler = bus->FindSampler(0, 5);
    ports = std::make_unique<CEmulatedMidiPorts>(bus);
    const auto list = ports->List();
    EXPECT_EQ(list.size(), 1u);
    if (list.empty()) return;
    port = ports->Open(list.front(), error);
    EXPECT_TRUE(port) << error;
    if (port) link = std::make_unique<CMidiLink>(*port, device);
}

EmulatedSample MidiFixture::Sample(uint32_t number, const std::string& name, uint8_t root, uint32_t frames) {
    EmulatedSample s;
    s.number = number;
    s.bits = 16;
    s.channels = 1;
    s.period = 22675;
    s.length = frames;
    s.loopStart = 0;
    s.loopEnd = frames - 1;
    s.loopControl = 1;
    s.pitch = root;
    s.name = name;
    for (uint32_t i = 0; i < frames; ++i)
        s.words.push_back(int16_t(int32_t(i * 1021u % 65536u) - 32768));
    return s;
}
